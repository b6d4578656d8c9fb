#pragma once

#include "packages/class_register/grades/day_write_report.h"
#include "packages/class_register/students/absence_type.h"
#include "packages/core/time/calendar_day.h"
#include "packages/core/grading/decimal.h"
#include "packages/core/student_event_registry.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace sorvantik {

// Everything recorded for one student on one day: the participation grade with its note, the
// day markers and the absence. An absence "U" or "E" excludes a value and markers (the later
// write clears the other); lateness "V" coexists with them. Immutable: every transition returns
// a new entry.
class DailyEntry
{
public:
    DailyEntry(QString studentId, CalendarDay date, std::optional<Decimal> value = std::nullopt,
               std::optional<QString> note = std::nullopt, QList<StudentEventType> markers = {},
               std::optional<AbsenceType> absence = std::nullopt, std::optional<double> lateMinutes = std::nullopt);

    const QString& studentId() const { return m_studentId; }
    CalendarDay date() const { return m_date; }
    const std::optional<Decimal>& value() const { return m_value; }
    const std::optional<QString>& note() const { return m_note; }
    // Ordered by type id, so two entries with the same set hold equal lists.
    const QList<StudentEventType>& markers() const { return m_markers; }
    bool hasMarker(const StudentEventType& marker) const { return m_markers.contains(marker); }
    const std::optional<AbsenceType>& absence() const { return m_absence; }
    const std::optional<double>& lateMinutes() const { return m_lateMinutes; }
    // "U" or "E"; lateness is no absence.
    bool isAbsent() const;

    // The note trimmed (empty: none). A value on an absent day clears the absence; without a
    // value the absence stays, and a stored value is cleared.
    DailyEntry withParticipation(const std::optional<QString>& note, const std::optional<Decimal>& value) const;
    DailyEntry withNote(const std::optional<QString>& note) const;
    DailyEntry withoutParticipation() const;
    // Setting a marker on an absent day clears the absence and reports it.
    std::pair<DailyEntry, DayWriteReport> toggleMarker(const StudentEventType& marker) const;
    DailyEntry withoutMarker(const StudentEventType& marker) const;
    // "U"/"E" clear value and markers (reported when there were any); "V" keeps them and takes
    // the late minutes. Deactivating touches only an absence of that very type.
    std::pair<DailyEntry, DayWriteReport> withAbsence(const AbsenceType& type, bool activate,
                                                      std::optional<double> lateMinutes) const;
    DailyEntry withoutAbsence() const;
    // Only student and day remain.
    DailyEntry cleared() const;

    // A short text for logs; the note's content stays out of it.
    QString toString() const;

    friend bool operator==(const DailyEntry&, const DailyEntry&) = default;

    // A note as every grade keeps it: trimmed, none when blank.
    static std::optional<QString> normalisedNote(const std::optional<QString>& note);

private:
    QString m_studentId;
    CalendarDay m_date;
    std::optional<Decimal> m_value;
    std::optional<QString> m_note;
    QList<StudentEventType> m_markers;
    std::optional<AbsenceType> m_absence;
    std::optional<double> m_lateMinutes;
};

size_t qHash(const DailyEntry& entry, size_t seed = 0);

}  // namespace sorvantik
