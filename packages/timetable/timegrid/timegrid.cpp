/*
 * Checks draft rows and turns them into a gapless time grid, and converts grids back to units or
 * editable rows. Validation runs each row through the same row check, carrying the previous end
 * along, and yields either a whole grid or the collected faults. The built-in grid takes that path
 * too, so it meets the same rules as an edited one.
 */
#include "packages/timetable/timegrid/timegrid.h"

#include "packages/core/app_error.h"

#include <QHashFunctions>
#include <QStringList>

namespace sorvantik {

namespace {

constexpr int kMaxPeriods = 1440;
constexpr int kSyntheticFirstStart = 7 * 60 + 30;
constexpr int kSyntheticPeriodMinutes = 45;
constexpr int kSyntheticBreakMinutes = 10;

}  // namespace

std::optional<TimegridRowFault> Timegrid::checkRow(int period, std::optional<ClockTime> start,
                                                   std::optional<ClockTime> end, std::optional<ClockTime> previousEnd)
{
    if (period < 1) {
        return TimegridRowNotPositive{period};
    }
    if (period > kMaxPeriods) {
        return TimegridRowBeyondDay{period};
    }
    // This check has to come before those below, which dereference both times.
    if (!start || !end) {
        return TimegridRowIncomplete{period};
    }
    if (start->minutes() == 0) {
        return TimegridStartsAtMidnight{period};
    }
    if (*end <= *start) {
        return TimegridEndNotAfterStart{period};
    }
    // A start equal to the previous end is accepted, so periods may follow each other without a
    // break.
    if (previousEnd && *start < *previousEnd) {
        return TimegridOverlapsPrevious{period};
    }
    return std::nullopt;
}

TimegridValidation Timegrid::validated(const QList<TimegridDraftRow>& rows)
{
    if (rows.isEmpty()) {
        return TimegridInvalid{{TimegridEmpty{}}};
    }
    QList<TimegridSlot> list;
    QList<TimegridFault> faults;
    std::optional<ClockTime> previousEnd;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // The number comes from the position, which is why a valid grid has no gaps.
        const int period = static_cast<int>(i) + 1;
        const TimegridDraftRow& row = rows[i];
        if (auto fault = checkRow(period, row.start, row.end, previousEnd)) {
            faults.append(*fault);
            // A faulty row gives no reliable end to compare with: if row 2 is incomplete, row 3 is
            // not measured against row 1 either.
            previousEnd.reset();
            continue;
        }
        list.append(TimegridSlot{period, *row.start, *row.end});
        previousEnd = row.end;
    }
    // One fault is enough to discard the good rows; no partial grid is returned.
    if (!faults.isEmpty()) {
        return TimegridInvalid{faults};
    }
    return TimegridValid{Timegrid(list)};
}

Timegrid Timegrid::synthetic(int count)
{
    QList<TimegridDraftRow> rows;
    for (int n = 1; n <= count; ++n) {
        // Period 2 starts at 450 + 55 = 505 minutes, 08:25, and ends at 550, 09:10. Period 18 ends
        // at 1430, 23:50, while period 19 would end at 1440.
        const int start = kSyntheticFirstStart + (kSyntheticPeriodMinutes + kSyntheticBreakMinutes) * (n - 1);
        rows.append(
            TimegridDraftRow{ClockTime::fromMinutes(start), ClockTime::fromMinutes(start + kSyntheticPeriodMinutes)});
    }
    TimegridValidation validation = validated(rows);
    // A count below 1 produces no rows, which validation reports as an empty grid, so it ends in
    // this error.
    if (const auto* invalid = std::get_if<TimegridInvalid>(&validation)) {
        throw StateError(QStringLiteral("Vorgabe-Raster für ") + QString::number(count) + QStringLiteral(" Stunden: ")
                         + sorvantik::toString(invalid->faults));
    }
    return std::get<TimegridValid>(std::move(validation)).grid;
}

QList<TimegridDraftRow> Timegrid::draftOf(const std::vector<TimegridUnitEntity>& units)
{
    // Starting at 0 means that an empty list, or one with only periods below 1, gives no rows.
    int highest = 0;
    for (const TimegridUnitEntity& unit : units) {
        highest = std::max(highest, unit.period);
    }
    QList<TimegridDraftRow> rows(highest);
    QList<bool> taken(highest, false);
    for (const TimegridUnitEntity& unit : units) {
        // The period test comes first because it guards the index into taken. Units for periods 1
        // and 3 give three rows, the second without times.
        if (unit.period < 1 || taken[unit.period - 1]) {
            continue;
        }
        taken[unit.period - 1] = true;
        rows[unit.period - 1] = TimegridDraftRow{unit.start, unit.end};
    }
    return rows;
}

const TimegridSlot& Timegrid::first() const
{
    if (m_slots.isEmpty()) {
        throw StateError(QStringLiteral("Das Raster hat keine Stunde."));
    }
    return m_slots.first();
}

const TimegridSlot& Timegrid::last() const
{
    if (m_slots.isEmpty()) {
        throw StateError(QStringLiteral("Das Raster hat keine Stunde."));
    }
    return m_slots.last();
}

TimegridUnitList Timegrid::toUnits(Instant updatedAt) const
{
    std::vector<TimegridUnitEntity> units;
    units.reserve(m_slots.size());
    for (const TimegridSlot& slot : m_slots) {
        // The units share one timestamp, that of the caller.
        units.push_back(TimegridUnitEntity{slot.period, slot.start, slot.end, updatedAt});
    }
    return makeTimegridUnitList(std::move(units));
}

QList<TimegridDraftRow> Timegrid::draft() const
{
    QList<TimegridDraftRow> rows;
    rows.reserve(m_slots.size());
    for (const TimegridSlot& slot : m_slots) {
        // The period number can be dropped, since validating the rows again numbers them by
        // position.
        rows.append(TimegridDraftRow{slot.start, slot.end});
    }
    return rows;
}

QString Timegrid::toString() const
{
    QStringList texts;
    for (const TimegridSlot& slot : m_slots) {
        texts.append(slot.toString());
    }
    return QStringLiteral("Timegrid(") + texts.join(QStringLiteral(", ")) + u')';
}

size_t qHash(const Timegrid& grid, size_t seed) noexcept
{
    return qHashRange(grid.slotList().begin(), grid.slotList().end(), seed);
}

}  // namespace sorvantik
