/*
 * Builds the German texts around the time grid from units, grids, verdicts and faults. The
 * functions keep no state of their own apart from one default grid, built on first use and shared
 * by the tile summary and the reset question. Each fault text names its period, while the blocker
 * line only sums the faults up.
 */
#include "app/features/timetable/presentation/timegrid_editor/timegrid_texts.h"

#include <algorithm>
#include <set>

namespace sorvantik {

namespace {

const Timegrid& defaultGrid()
{
    // The period count matches the fallback in the editor model's rowsOf(), so the texts describe
    // the grid the editor opens with when there are no units.
    static const Timegrid grid = Timegrid::synthetic(8);
    return grid;
}

QString span(ClockTime start, ClockTime end)
{
    return start.toString() + QStringLiteral(" – ") + end.toString();
}

QString stunde(int period)
{
    return QString::number(period) + QStringLiteral(". Stunde: ");
}

}  // namespace

QString timegridTileSummary(const std::vector<TimegridUnitEntity>& units)
{
    if (units.empty()) {
        const TimegridSlot& first = defaultGrid().first();
        return QStringLiteral("Vorgabe: ab ") + first.start.toString() + QStringLiteral(" Uhr, ")
               + QString::number(first.minutes()) + QStringLiteral(" Minuten je Stunde");
    }
    // Several units may share a period, so distinct periods are counted, not units: two units of
    // period 1 and one of period 2 make 2.
    std::set<int> periods;
    // Seeding from the first unit needs a non-empty list, which the early return above ensures.
    // The units may come in any order, hence the minimum and maximum.
    ClockTime earliest = units.front().start;
    ClockTime latest = units.front().end;
    for (const TimegridUnitEntity& unit : units) {
        periods.insert(unit.period);
        earliest = std::min(earliest, unit.start);
        latest = std::max(latest, unit.end);
    }
    return QString::number(periods.size()) + QStringLiteral(" Stunden · ") + span(earliest, latest);
}

QString timegridSummaryLine(const Timegrid& grid)
{
    // The day's span is read from the first and last slot without a search, so it relies on the
    // grid's slots being in order.
    return QString::number(grid.slotList().size()) + QStringLiteral(" Stunden · ")
           + span(grid.first().start, grid.last().end);
}

QString timegridFaultText(const TimegridFault& fault)
{
    if (std::holds_alternative<TimegridEmpty>(fault)) {
        return QStringLiteral("Mindestens eine Stunde.");
    }
    // With the empty grid handled above, this must be a row fault; std::get would throw for any
    // other alternative.
    const TimegridRowFault& row = std::get<TimegridRowFault>(fault);
    const int p = periodOf(row);
    switch (kindOf(row)) {
    case TimegridRowFaultKind::overlapsPrevious:
        // The fault sits on the later of the two rows: for p = 3 the text says that period 3
        // overlaps period 2.
        return stunde(p) + QStringLiteral("überlappt die ") + QString::number(p - 1) + QStringLiteral(". Stunde.");
    case TimegridRowFaultKind::startsAtMidnight:
        return stunde(p) + QStringLiteral("00:00 ist kein Stundenbeginn.");
    case TimegridRowFaultKind::endNotAfterStart:
        return stunde(p) + QStringLiteral("Das Ende liegt nicht nach dem Beginn.");
    case TimegridRowFaultKind::rowIncomplete:
        // The non-breaking space keeps the abbreviation together when the line wraps.
        return stunde(p) + QStringLiteral("Beginn und Ende als Uhrzeit angeben (z.\u00a0B. 8:05).");
    case TimegridRowFaultKind::rowBeyondDay:
        return stunde(p) + QStringLiteral("So viele Stunden hat kein Tag.");
    case TimegridRowFaultKind::rowNotPositive:
        return stunde(p) + QStringLiteral("Ein Raster zählt ab der 1. Stunde.");
    }
    // Reached only by a value outside the listed kinds. Without a default label, compilers can
    // warn when a new kind has no case.
    return {};
}

std::optional<QString> addRowBlockedText(const AddRowVerdict& verdict)
{
    if (const auto* ended = std::get_if<DayEnded>(&verdict)) {
        // The number is the length of the row that no longer fits, without the gap before it.
        return QStringLiteral("Der Tag ist zu Ende – ") + QString::number(ended->minutes)
               + QStringLiteral(" Minuten mehr lägen nach Mitternacht.");
    }
    return std::nullopt;
}

QString breakText(int minutes)
{
    // Negative values are not handled here; breakBefore() returns none for an overlap.
    return minutes == 0 ? QStringLiteral("ohne Pause") : QString::number(minutes) + QStringLiteral(" min Pause");
}

QString timegridBlockerText(const TimegridInvalid& invalid)
{
    // Tested before the single-fault text, since an empty grid has no faulty period to speak of.
    if (invalid.faults.size() == 1 && std::holds_alternative<TimegridEmpty>(invalid.faults.front())) {
        return QStringLiteral("Mindestens eine Stunde.");
    }
    if (invalid.faults.size() == 1) {
        return QStringLiteral("Eine Stunde mit Befund – Speichern, sobald sie steht.");
    }
    return QString::number(invalid.faults.size())
           + QStringLiteral(" Stunden mit Befund – Speichern, sobald alle stehen.");
}

QString timegridResetText()
{
    const TimegridSlot& first = defaultGrid().first();
    return QStringLiteral("Das eigene Stundenraster wird gelöscht. Es gilt dann wieder die Vorgabe: Beginn ")
           + first.start.toString() + QStringLiteral(" Uhr, ") + QString::number(first.minutes())
           + QStringLiteral(" Minuten je Stunde.");
}

}  // namespace sorvantik
