#pragma once

#include "app/features/students/presentation/models/timeline_ui_model.h"
#include "packages/class_register/grades/assessment_entity.h"
#include "packages/core/text/decimal_separator.h"
#include "packages/core/grading/grading_config.h"

#include <QList>
#include <QString>

#include <optional>

namespace sorvantik {

// What colours a history row: plain text, or the colour of an absence kind.
enum class TimelineTone { plain, unexcused, excused, late };

// The texts of one row of a history day.
struct TimelineRowTexts
{
    QString key;
    QString text;
    // The grade's note line ("Notiz: …"), only for a note that is not blank.
    std::optional<QString> note;
    TimelineTone tone = TimelineTone::plain;

    friend bool operator==(const TimelineRowTexts&, const TimelineRowTexts&) = default;

    // A grade: its label ("Mitarbeit", the assessment's name, or "Leistung" for an assessment
    // the class no longer has), ": " and its value in its own scale. A marker: its type's label.
    // An absence: "Fehlt (…)" for U and E; lateness is no absence and reads "Verspätet" with the
    // rounded minutes when there are any.
    static TimelineRowTexts of(const TimelineEntryUIModel& entry, const GradingConfig& config,
                               const QList<AssessmentEntity>& assessments, DecimalSeparator separator);
    static QString statusText(const DailyStudentStatusEntity& status);
};

}  // namespace sorvantik
