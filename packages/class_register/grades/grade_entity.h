#pragma once

#include "packages/core/time/calendar_day.h"
#include "packages/core/grading/decimal.h"
#include "packages/core/time/instant.h"

#include <QString>

#include <optional>

namespace sorvantik {

struct SchoolYearConfig;

// One stored grade of a student: the grade of an assessment, or (without assessment) the daily
// participation grade of one day. A grade may hold only a note.
struct GradeEntity
{
    QString id;
    QString studentId;
    // None: a daily participation grade.
    std::optional<QString> assessmentId;
    // The assessment's day for an assessment grade, else the grade's own day.
    CalendarDay date = CalendarDay::fromEpochDays(0);
    std::optional<Decimal> value;
    std::optional<QString> note;
    // The assessment's semester; daily grades have none and follow their date.
    std::optional<int> semester;
    // The scale in force when the grade was written, so old grades stay readable after the
    // class changes its grading system.
    std::optional<QString> gradingSystemId;
    Instant updatedAt;

    bool isDaily() const { return !assessmentId.has_value(); }
    // The note without surrounding blanks (empty: none): the form in which notes are compared.
    QString trimmedNote() const;
    bool hasNote() const { return !trimmedNote().isEmpty(); }
    // The badge of a grade with a note.
    static QString noteBadge() { return QStringLiteral("N"); }
    // The stored semester, else the semester of the date in that school year.
    int semesterIn(const SchoolYearConfig& yearConfig) const;

    friend bool operator==(const GradeEntity&, const GradeEntity&) = default;
};

size_t qHash(const GradeEntity& grade, size_t seed = 0);

}  // namespace sorvantik
