/*
 * Merges the day lists of a time-grid answer into one grid that holds for all days. Each day's
 * units are read and, if their names cannot serve as period numbers, renumbered by start time;
 * they then go into one map keyed by period. Last, the map is walked in ascending period order,
 * each row being checked together with the end of the row before it. Unusable times become
 * findings, whereas a value of the wrong kind throws and abandons the whole result.
 */
#include "packages/webuntis/mapping/timegrid_mapper.h"

#include "packages/timetable/timegrid/timegrid.h"
#include "packages/webuntis/mapping/untis_json.h"

#include <QSet>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>

namespace sorvantik {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kContext = "WebUntis-Zeitraster";

struct DayUnit
{
    int period = 0;
    std::optional<ClockTime> start;
    std::optional<ClockTime> end;
};

struct KeptUnit
{
    std::optional<ClockTime> start;
    std::optional<ClockTime> end;
    int day = 0;
};

// "name" gives the period: an integer as it is, the digits of a text, else the position.
int periodFromName(const Json& unit, int position)
{
    const auto name = unit.find("name");
    if (name == unit.end() || name->is_null()) {
        return position;
    }
    if (name->is_number_integer()) {
        // Clamping keeps the cast to int in range; a negative number stays below 1 and so makes
        // namesAreUsable reject the day.
        return static_cast<int>(std::clamp<qint64>(name->get<qint64>(), -1, 1'000'000));
    }
    if (name->is_string()) {
        QString digits = QString::fromStdString(name->get<std::string>());
        // "3. Stunde" gives 3. A text without digits fails in toInt and falls back to the
        // position.
        digits.removeIf([](QChar c) { return c < u'0' || c > u'9'; });
        bool ok = false;
        const int number = digits.toInt(&ok);
        return ok ? number : position;
    }
    return position;
}

// Real servers have been seen naming every unit "0": then the names say nothing and the units
// are numbered by start time (a missing start last).
bool namesAreUsable(const QList<DayUnit>& units)
{
    QSet<int> seen;
    for (const DayUnit& unit : units) {
        if (unit.period < 1 || seen.contains(unit.period)) {
            return false;
        }
        seen.insert(unit.period);
    }
    return true;
}

void numberByStartTime(QList<DayUnit>& units)
{
    // Sorting pointers numbers the units while leaving the list itself in the order of the answer.
    QList<DayUnit*> order;
    for (DayUnit& unit : units) {
        order.append(&unit);
    }
    // Units with equal starts, or with none, keep their order. Starts 9:00, none, 8:00 get the
    // periods 2, 3, 1.
    std::stable_sort(order.begin(), order.end(), [](const DayUnit* a, const DayUnit* b) {
        return a->start && (!b->start || *a->start < *b->start);
    });
    for (qsizetype i = 0; i < order.size(); ++i) {
        order[i]->period = static_cast<int>(i) + 1;
    }
}

QList<DayUnit> readDay(const Json& timeUnits)
{
    QList<DayUnit> units;
    int position = 0;
    for (const Json& element : timeUnits) {
        // Counted before the check, so a skipped element still uses up its position.
        ++position;
        if (!element.is_object()) {
            continue;
        }
        // A time of 0 is read as no time here, not as midnight.
        units.append(DayUnit{periodFromName(element, position),
                             UntisJson::clockTime(UntisJson::integer(element, "startTime", kContext), false),
                             UntisJson::clockTime(UntisJson::integer(element, "endTime", kContext), false)});
    }
    return units;
}

}  // namespace

MappedTimegrid TimegridMapper::fromJsonList(const Json& days, const Clock& clock)
{
    QList<UntisImportFinding> findings;
    std::map<int, KeptUnit> kept;
    for (const Json& dayObject : days) {
        if (!dayObject.is_object() || !dayObject.contains("day") || !dayObject.contains("timeUnits")) {
            continue;
        }
        const int day = static_cast<int>(UntisJson::integer(dayObject, "day", kContext).value_or(0));
        const Json* timeUnits = UntisJson::list(dayObject, "timeUnits", kContext);
        // A null "timeUnits" passes the contains check above but has no list to read.
        if (!timeUnits) {
            continue;
        }
        QList<DayUnit> units = readDay(*timeUnits);
        if (!namesAreUsable(units)) {
            numberByStartTime(units);
            findings.append(UntisTimegridDayRenumbered{day});
        }
        for (const DayUnit& unit : units) {
            // The first day to name a period sets its times; later days only meet the entry
            // already there.
            auto [entry, inserted] = kept.try_emplace(unit.period, KeptUnit{unit.start, unit.end, day});
            if (inserted) {
                continue;
            }
            KeptUnit& first = entry->second;
            // A complete first entry stays, and a later unit that differs, even by lacking a time,
            // is reported. An incomplete one gives way to the first complete unit.
            if (first.start && first.end) {
                if (first.start != unit.start || first.end != unit.end) {
                    findings.append(UntisTimegridDuplicatePeriod{day, unit.period});
                }
            } else if (unit.start && unit.end) {
                first = KeptUnit{unit.start, unit.end, day};
            }
        }
    }
    const Instant now = clock.now();
    std::vector<TimegridUnitEntity> result;
    std::optional<ClockTime> previousEnd;
    for (const auto& [period, unit] : kept) {
        if (auto fault = Timegrid::checkRow(period, unit.start, unit.end, previousEnd)) {
            findings.append(UntisTimegridUnitSkipped{unit.day, period, *fault});
            // The next row is then checked without a predecessor, so a dropped row's end cannot
            // count against it.
            previousEnd.reset();
            continue;
        }
        // Both dereferences rely on checkRow reporting a fault when a start or end is absent.
        result.push_back(TimegridUnitEntity{period, *unit.start, *unit.end, now});
        previousEnd = unit.end;
    }
    return MappedTimegrid{makeTimegridUnitList(std::move(result)), findings};
}

}  // namespace sorvantik
