/*
 * Turns one timeline entry into the German texts and the tone of its row. TimelineRowTexts::of
 * picks the branch by the kind the entry holds: a grade goes through gradeLabel and
 * GradeValueLabel, a marker through translateEntryType, and a daily status through statusText and
 * toneOf. An entry that matches no branch keeps its key, with empty text and the plain tone.
 */
#include "app/features/students/presentation/timeline_row_texts.h"

#include "app/features/students/presentation/utils/entry_type_label.h"
#include "packages/class_register/grades/calculation/grade_value_label.h"
#include "packages/class_register/students/absence_registry.h"

#include <cmath>

namespace sorvantik {

namespace {

QString gradeLabel(const GradeEntity& grade, const QList<AssessmentEntity>& assessments)
{
    // A grade without an assessment id belongs to no assessment, so the list is not searched.
    if (!grade.assessmentId) {
        return QStringLiteral("Mitarbeit");
    }
    for (const AssessmentEntity& assessment : assessments) {
        if (assessment.id == *grade.assessmentId) {
            return assessment.name;
        }
    }
    // Reached when the id is set but no assessment in the list has it.
    return QStringLiteral("Leistung");
}

TimelineTone toneOf(const AbsenceType& type)
{
    if (type == AbsenceRegistry::late()) {
        return TimelineTone::late;
    }
    // Lateness has been handled above; a type that is not excused either counts as unexcused.
    return type == AbsenceRegistry::excused() ? TimelineTone::excused : TimelineTone::unexcused;
}

}  // namespace

QString TimelineRowTexts::statusText(const DailyStudentStatusEntity& status)
{
    // A status may carry no absence type; its text is then empty, and TimelineRowTexts::of leaves
    // the tone plain.
    if (!status.absenceType) {
        return QString();
    }
    const AbsenceType& type = *status.absenceType;
    if (type == AbsenceRegistry::late()) {
        // Missing, zero or negative minutes give the bare label. With 12.6 minutes, lround gives
        // 13 and the label is followed by " (13 Min.)".
        if (status.lateMinutes && *status.lateMinutes > 0) {
            return type.label() + QStringLiteral(" (") + QString::number(std::lround(*status.lateMinutes))
                   + QStringLiteral(" Min.)");
        }
        return type.label();
    }
    return QStringLiteral("Fehlt (") + type.label() + u')';
}

TimelineRowTexts TimelineRowTexts::of(const TimelineEntryUIModel& entry, const GradingConfig& config,
                                      const QList<AssessmentEntity>& assessments, DecimalSeparator separator)
{
    TimelineRowTexts row{entry.key(), {}, std::nullopt, TimelineTone::plain};
    if (const auto* grade = std::get_if<GradeTimelineEntry>(&entry.kind())) {
        // A grade whose value has no label still gets its row, which then ends after the colon.
        row.text = gradeLabel(grade->grade, assessments) + QStringLiteral(": ")
                   + GradeValueLabel::forGrade(grade->grade, config, separator).value_or(QString());
        // The note is dereferenced below, so this relies on hasNote() being true only when a note
        // is set.
        if (grade->grade.hasNote()) {
            row.note = QStringLiteral("Notiz: ") + *grade->grade.note;
        }
    } else if (const auto* marker = std::get_if<EventTimelineEntry>(&entry.kind())) {
        row.text = translateEntryType(marker->event.event.eventType.id);
    } else if (const auto* status = std::get_if<DailyStudentStatusTimelineEntry>(&entry.kind())) {
        row.text = statusText(status->status);
        // The same check as in statusText, needed here before the optional is dereferenced.
        if (status->status.absenceType) {
            row.tone = toneOf(*status->status.absenceType);
        }
    }
    return row;
}

}  // namespace sorvantik
