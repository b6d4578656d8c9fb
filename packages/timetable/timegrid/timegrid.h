#pragma once

#include "packages/core/time/clock_time.h"
#include "packages/core/time/instant.h"
#include "packages/timetable/timegrid/timegrid_draft_row.h"
#include "packages/timetable/timegrid/timegrid_fault.h"
#include "packages/timetable/timegrid/timegrid_slot.h"
#include "packages/timetable/timegrid/timegrid_unit_entity.h"

#include <QList>
#include <QString>

#include <optional>
#include <variant>
#include <vector>

namespace sorvantik {

struct TimegridValid;
struct TimegridInvalid;
using TimegridValidation = std::variant<TimegridValid, TimegridInvalid>;

// A validated time grid: slots in period order, numbered 1, 2, 3 … without gaps. The same grid
// holds for every weekday.
class Timegrid
{
public:
    // The first fault of one row, in the order of TimegridRowFaultKind; previousEnd is the end of
    // the row before, none when there is nothing to compare with. The WebUntis import checks its
    // rows with this too.
    static std::optional<TimegridRowFault> checkRow(int period, std::optional<ClockTime> start,
                                                    std::optional<ClockTime> end, std::optional<ClockTime> previousEnd);
    // Row i (from 1) is period i. After a faulty row the next row is not checked for overlap.
    static TimegridValidation validated(const QList<TimegridDraftRow>& rows);
    // The built-in grid: 45-minute periods from 07:30 with 10-minute breaks. Throws StateError for
    // a count below 1 and the ClockTime error when a period would pass 23:59 (counts up to 18 fit).
    static Timegrid synthetic(int count);
    // One row per period up to the highest stored one; a missing period gives an empty row and a
    // repeated one keeps the first unit in list order.
    static QList<TimegridDraftRow> draftOf(const std::vector<TimegridUnitEntity>& units);

    const QList<TimegridSlot>& slotList() const noexcept { return m_slots; }
    // Throw StateError on an empty grid (validated never makes one).
    const TimegridSlot& first() const;
    const TimegridSlot& last() const;

    TimegridUnitList toUnits(Instant updatedAt) const;
    QList<TimegridDraftRow> draft() const;
    // "Timegrid(1. 07:30–08:15, 2. 08:25–09:10)"
    QString toString() const;

    friend bool operator==(const Timegrid&, const Timegrid&) = default;

private:
    explicit Timegrid(QList<TimegridSlot> list)
        : m_slots(std::move(list))
    {
    }
    QList<TimegridSlot> m_slots;
};

size_t qHash(const Timegrid& grid, size_t seed = 0) noexcept;

struct TimegridValid
{
    Timegrid grid;

    friend bool operator==(const TimegridValid&, const TimegridValid&) = default;
};

// The faults in row order.
struct TimegridInvalid
{
    QList<TimegridFault> faults;

    friend bool operator==(const TimegridInvalid&, const TimegridInvalid&) = default;
};

}  // namespace sorvantik
