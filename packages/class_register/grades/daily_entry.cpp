/*
 * Implements the transitions of a student's day as copies that are changed and returned. Each one
 * upholds the exclusion between a full absence and a value or markers by clearing whichever was
 * there before, and the transitions that return a report tell the caller when this removed
 * something. Markers are sorted wherever they are added, which equality and hashing rely on.
 */
#include "packages/class_register/grades/daily_entry.h"

#include "packages/class_register/students/absence_registry.h"

#include <QHashFunctions>

#include <algorithm>

namespace sorvantik {

namespace {

QList<StudentEventType> canonical(QList<StudentEventType> markers)
{
    std::sort(markers.begin(), markers.end(),
              [](const StudentEventType& a, const StudentEventType& b) { return a.id < b.id; });
    // std::unique only removes neighbouring duplicates, so the sort has to come first.
    markers.erase(std::unique(markers.begin(), markers.end()), markers.end());
    return markers;
}

}  // namespace

// Only the markers are brought into order here. The note is stored untrimmed and a value beside an
// absence is kept as passed; those rules are applied by the transitions.
DailyEntry::DailyEntry(QString studentId, CalendarDay date, std::optional<Decimal> value, std::optional<QString> note,
                       QList<StudentEventType> markers, std::optional<AbsenceType> absence,
                       std::optional<double> lateMinutes)
    : m_studentId(std::move(studentId))
    , m_date(date)
    , m_value(std::move(value))
    , m_note(std::move(note))
    , m_markers(canonical(std::move(markers)))
    , m_absence(std::move(absence))
    , m_lateMinutes(lateMinutes)
{
}

bool DailyEntry::isAbsent() const
{
    return m_absence && (*m_absence == AbsenceRegistry::unexcused() || *m_absence == AbsenceRegistry::excused());
}

std::optional<QString> DailyEntry::normalisedNote(const std::optional<QString>& note)
{
    if (!note) {
        return std::nullopt;
    }
    QString trimmed = note->trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    return trimmed;
}

DailyEntry DailyEntry::withParticipation(const std::optional<QString>& note, const std::optional<Decimal>& value) const
{
    DailyEntry next = *this;
    next.m_value = value;
    next.m_note = normalisedNote(note);
    // Lateness is not an absence in this sense, so a late student keeps the mark and the minutes
    // when a value is entered.
    if (value && isAbsent()) {
        next.m_absence.reset();
        next.m_lateMinutes.reset();
    }
    return next;
}

DailyEntry DailyEntry::withNote(const std::optional<QString>& note) const
{
    DailyEntry next = *this;
    next.m_note = normalisedNote(note);
    return next;
}

DailyEntry DailyEntry::withoutParticipation() const
{
    DailyEntry next = *this;
    next.m_value.reset();
    next.m_note.reset();
    return next;
}

std::pair<DailyEntry, DayWriteReport> DailyEntry::toggleMarker(const StudentEventType& marker) const
{
    DailyEntry next = *this;
    // Removing a marker leaves the absence alone and reports nothing; only setting one can clear
    // an absence.
    if (hasMarker(marker)) {
        next.m_markers.removeAll(marker);
        return {next, DayWriteReport::none};
    }
    next.m_markers = canonical(m_markers + QList<StudentEventType>{marker});
    if (isAbsent()) {
        next.m_absence.reset();
        next.m_lateMinutes.reset();
        return {next, DayWriteReport::clearedExisting};
    }
    return {next, DayWriteReport::none};
}

DailyEntry DailyEntry::withoutMarker(const StudentEventType& marker) const
{
    DailyEntry next = *this;
    next.m_markers.removeAll(marker);
    return next;
}

std::pair<DailyEntry, DayWriteReport> DailyEntry::withAbsence(const AbsenceType& type, bool activate,
                                                              std::optional<double> lateMinutes) const
{
    DailyEntry next = *this;
    if (!activate) {
        // False when no absence is stored, so deactivating one type cannot remove another:
        // switching off "E" on a day marked "U" changes nothing.
        if (m_absence == type) {
            next.m_absence.reset();
            next.m_lateMinutes.reset();
        }
        return {next, DayWriteReport::none};
    }
    next.m_absence = type;
    // Replaces a stored "U" or "E" as well. The minutes are taken as given, so passing none erases
    // those stored earlier.
    if (type == AbsenceRegistry::late()) {
        next.m_lateMinutes = lateMinutes;
        return {next, DayWriteReport::none};
    }
    // Minutes belong to lateness only and must not survive a change to another type.
    next.m_lateMinutes.reset();
    if (type == AbsenceRegistry::unexcused() || type == AbsenceRegistry::excused()) {
        // Checked on the old entry before clearing. The note is neither counted nor cleared, so a
        // day with just a note reports none and keeps it.
        const bool hadContent = m_value.has_value() || !m_markers.isEmpty();
        next.m_value.reset();
        next.m_markers.clear();
        return {next, hadContent ? DayWriteReport::clearedExisting : DayWriteReport::none};
    }
    return {next, DayWriteReport::none};
}

DailyEntry DailyEntry::withoutAbsence() const
{
    DailyEntry next = *this;
    next.m_absence.reset();
    next.m_lateMinutes.reset();
    return next;
}

DailyEntry DailyEntry::cleared() const
{
    // The constructor's defaults empty all other fields.
    return DailyEntry(m_studentId, m_date);
}

QString DailyEntry::toString() const
{
    QStringList markers;
    for (const StudentEventType& marker : m_markers) {
        markers.append(marker.id);
    }
    // This form of arg fills all placeholders in one pass, so a percent sign inside an id is not
    // taken for a placeholder.
    return QStringLiteral("DailyEntry(%1 @ %2, value: %3, note: %4, markers: [%5], absence: %6, late: %7)")
        .arg(m_studentId, m_date.toIso(), m_value ? m_value->toString() : QStringLiteral("-"),
             m_note ? QStringLiteral("ja") : QStringLiteral("nein"), markers.join(QStringLiteral(", ")),
             m_absence ? m_absence->id() : QStringLiteral("-"),
             m_lateMinutes ? QString::number(*m_lateMinutes) : QStringLiteral("-"));
}

size_t qHash(const DailyEntry& entry, size_t seed)
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, entry.studentId());
    seed = combine(seed, entry.date().epochDays());
    seed = combine(seed, entry.value() ? qHash(*entry.value()) : size_t(0));
    seed = combine(seed, entry.note().value_or(QString()));
    // The markers are kept in one order, so hashing them in turn ignores the order they came in.
    for (const StudentEventType& marker : entry.markers()) {
        seed = combine(seed, marker.id);
    }
    seed = combine(seed, entry.absence() ? entry.absence()->id() : QString());
    seed = combine(seed, entry.lateMinutes().value_or(-1.0));
    return seed;
}

}  // namespace sorvantik
