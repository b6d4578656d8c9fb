/*
 * Measures two steps over the same generated year: parsing its JSON text, and turning the parsed
 * periods into lessons with WebUntisMapper. Each bench calls yearText before its timed loop, so
 * generating the data costs neither of them. Both report periods per second, which makes the two
 * rates directly comparable.
 */
#include "packages/core/time/clock.h"
#include "packages/timetable/timegrid/timegrid.h"
#include "packages/webuntis/mapping/web_untis_mapper.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

// One teacher's school year of WebUntis periods (about 1,200: 38 weeks of 32 periods) mapped to
// lessons, beside the plain parse of the same answer text.
namespace sorvantik {
namespace {

using Json = nlohmann::ordered_json;

std::string yearText()
{
    static const char* const kStats[] = {"", "", "", "", "SUBST", "CANCEL", "EXAM", "ADDITIONAL"};
    Json periods = Json::array();
    CalendarDay day = CalendarDay::of(2025, 9, 1);
    int id = 100000;
    for (int week = 0; week < 38; ++week, day = day.addWeeks(1)) {
        for (int weekday = 0; weekday < 5; ++weekday) {
            // Four days of seven and a Friday of four make 32 periods a week, 1,216 in the year.
            const int lessons = weekday == 4 ? 4 : 7;
            for (int n = 0; n < lessons; ++n) {
                // Minutes since midnight, written below as hour * 100 + minute: 450 becomes 730,
                // and the next start, 505, becomes 825.
                const int start = 450 + 55 * n;
                const int end = start + 45;
                const CalendarDay date = day.addDays(weekday);
                Json period{{"id", ++id},
                            {"date", date.year() * 10000 + date.month() * 100 + date.day()},
                            {"startTime", start / 60 * 100 + start % 60},
                            {"endTime", end / 60 * 100 + end % 60},
                            {"kl", {{{"id", 10 + n % 4}, {"name", "7b"}}}},
                            {"su", {{{"id", 20 + n % 3}, {"name", "Mathe"}}}},
                            {"ro", {{{"id", 30 + n}, {"name", "R2.14"}}}},
                            {"te", {{{"id", 17}, {"name", "MUE"}}}},
                            {"lstype", "ls"}};
                // 7 and 8 share no factor, so eight ids in a row pick each entry once. The first
                // id, 100001, gives 700007 % 8 = 7, ADDITIONAL.
                const char* stat = kStats[(id * 7) % 8];
                if (*stat) {
                    period["stat"] = stat;
                }
                periods.push_back(period);
            }
        }
    }
    return periods.dump();
}

void BM_ParseYear(benchmark::State& state)
{
    const std::string text = yearText();
    std::size_t count = 0;
    for (auto _ : state) {
        const Json parsed = Json::parse(text);
        count = parsed.size();
        benchmark::DoNotOptimize(parsed);
    }
    // kIsRate divides the total by the elapsed time, so the count of one parse is multiplied by
    // the iterations first.
    state.counters["periods/s"] = benchmark::Counter(double(count) * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_MapYear(benchmark::State& state)
{
    // Parsed once, ahead of the loop, so the mapping rate contains no parsing.
    const Json periods = Json::parse(yearText());
    const TimegridUnitList units = Timegrid::synthetic(8).toUnits(Instant::epoch());
    const DataEncryptionService encryption(QByteArray(32, '\x07'));
    const SystemClock clock;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            WebUntisMapper::map(periods, units, {}, {}, {}, encryption, QStringLiteral("17"), clock));
    }
    state.counters["periods/s"] =
        benchmark::Counter(double(periods.size()) * state.iterations(), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_ParseYear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapYear)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sorvantik
