/*
 * Tests the way from WebUntis time grid JSON to periods, and the loader that gathers this grid
 * together with the name lists. Small builders make days and units, and one helper maps them and
 * flattens units and findings to strings, so that a case can state its whole expectation as text.
 * The loader tests replace the client with a source whose four answers can be swapped one by one.
 * They show the difference in weight: a name list may fail, the time grid may not.
 */
#include "packages/core/app_error.h"
#include "packages/observability/tests/recording_reporter.h"
#include "packages/webuntis/mapping/timegrid_mapper.h"
#include "packages/webuntis/untis_gateway_exception.h"
#include "packages/webuntis/untis_metadata_loader.h"
#include "tests/support/manual_clock.h"
#include "tests/support/wait_for.h"

#include <QStringList>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <functional>

namespace sorvantik {
namespace {

using Json = nlohmann::ordered_json;

const Instant kNow = Instant::utc(2025, 9, 1);

// Times are whole numbers of hours and minutes, so 940 is 09:40. A null name leaves the member out
// altogether, which is how a unit without a name is tested.
Json unit(Json name, int start, int end)
{
    Json object{{"startTime", start}, {"endTime", end}};
    if (!name.is_null()) {
        object["name"] = name;
    }
    return object;
}

Json day(int number, Json units)
{
    return Json{{"day", number}, {"timeUnits", units}};
}

// Periods 1 to 8 from 07:30, 45 minutes with 10-minute breaks, named "1" … "8".
Json regularDay(int number)
{
    Json units = Json::array();
    for (int n = 0; n < 8; ++n) {
        // Calculated in minutes and converted when written. For n = 7 the start is 450 + 385 = 835
        // minutes, which is 13 * 100 + 55 = 1355, and the end is 880 minutes, or 1440.
        const int start = 450 + 55 * n;
        const int end = start + 45;
        units.push_back(unit(std::to_string(n + 1), start / 60 * 100 + start % 60, end / 60 * 100 + end % 60));
    }
    return day(number, units);
}

struct Mapped
{
    QStringList units;
    QStringList findings;
};

// Also checks that each unit carries the clock's instant, so the cases need not mention updatedAt.
Mapped mapOf(const Json& days)
{
    const test::ManualClock clock(kNow);
    const MappedTimegrid mapped = TimegridMapper::fromJsonList(days, clock);
    Mapped result;
    for (const TimegridUnitEntity& each : *mapped.units) {
        EXPECT_EQ(each.updatedAt, kNow);
        result.units.append(QString::number(each.period) + u' ' + each.start.toString() + u'-' + each.end.toString());
    }
    for (const UntisImportFinding& finding : mapped.findings) {
        result.findings.append(toString(finding));
    }
    return result;
}

TEST(TimegridMapperTest, AWeekOfIdenticalDays)
{
    // Repeating a period with the same times on later days is normal and gives no finding.
    const Mapped mapped = mapOf(Json{regularDay(2), regularDay(3), regularDay(4), regularDay(5), regularDay(6)});
    EXPECT_EQ(mapped.units.size(), 8);
    EXPECT_EQ(mapped.units.first(), QStringLiteral("1 07:30-08:15"));
    EXPECT_EQ(mapped.units.last(), QStringLiteral("8 13:55-14:40"));
    EXPECT_TRUE(mapped.findings.isEmpty());
}

// In the first case period 3 is 09:40 on day 2; day 3 differs and is reported, day 4 agrees and is
// not. In the overlap case unit 2 starts at 08:30, before unit 1 ends at 08:45, and is dropped.
// Unit 3 starts even earlier, at 08:20, but is kept, because after a dropped unit there is no
// previous end to compare with.
TEST(TimegridMapperTest, Cases)
{
    struct Case
    {
        const char* name;
        Json days;
        QStringList units;
        // Tag gives the day number, followed by the period concerned.
        QStringList findings;
    };
    // A name that yields no number falls back to the unit's place in the list: "Mittag" is third
    // and becomes 3, and "Pause" is 3 because the string before it still counts. A start of 0 or
    // below counts as missing, as do hour 24 and minute 60. Lists of one element are spelled
    // Json::array, since braces around a single JSON value may be read as a copy of that value.
    const std::vector<Case> cases = {
        {"first day's times win",
         Json{day(2, Json::array({unit(3, 940, 1025)})), day(3, Json::array({unit(3, 945, 1030)})),
              day(4, Json::array({unit(3, 940, 1025)}))},
         {"3 09:40-10:25"},
         {"UntisTimegridDuplicatePeriod(Tag 3, 3.)"}},
        {"names",
         Json::array({day(2, {unit("1.", 800, 845), unit("2. Stunde", 850, 935), unit("Mittag", 1000, 1045),
                              unit(nullptr, 1050, 1135), unit(Json::array(), 1140, 1225)})}),
         {"1 08:00-08:45", "2 08:50-09:35", "3 10:00-10:45", "4 10:50-11:35", "5 11:40-12:25"},
         {}},
        {"position counts skipped elements",
         Json::array({day(2, {unit("1", 800, 845), "kein Objekt", unit("Pause", 900, 945)})}),
         {"1 08:00-08:45", "3 09:00-09:45"},
         {}},
        {"a missing start is replaced by a later complete unit",
         Json{day(2, Json::array({unit(1, 0, 845)})), day(3, Json::array({unit(1, 800, 845)}))},
         {"1 08:00-08:45"},
         {}},
        {"a missing start without replacement",
         Json{day(2, {unit(1, 800, 845), unit(2, 0, 945)}), day(3, Json::array({unit(2, -5, 945)}))},
         {"1 08:00-08:45"},
         {"UntisTimegridUnitSkipped(Tag 2, 2.: TimegridRowIncomplete(2))"}},
        {"overlap, then no previous end",
         Json::array({day(2, {unit(1, 800, 845), unit(2, 830, 915), unit(3, 820, 900)})}),
         {"1 08:00-08:45", "3 08:20-09:00"},
         {"UntisTimegridUnitSkipped(Tag 2, 2.: TimegridOverlapsPrevious(2))"}},
        {"invalid hours and minutes",
         Json::array({day(2, {unit(1, 2400, 2430), unit(2, 860, 900)})}),
         {},
         {"UntisTimegridUnitSkipped(Tag 2, 1.: TimegridRowIncomplete(1))",
          "UntisTimegridUnitSkipped(Tag 2, 2.: TimegridRowIncomplete(2))"}},
        {"empty answer", Json::array(), {}, {}},
        {"days without members are skipped", Json{Json{{"day", 2}}, 17, Json{{"timeUnits", Json::array()}}}, {}, {}},
    };
    for (const Case& c : cases) {
        const Mapped mapped = mapOf(c.days);
        EXPECT_EQ(mapped.units, c.units) << c.name;
        EXPECT_EQ(mapped.findings, c.findings) << c.name;
    }
}

// Servers that name every unit "0" would otherwise leave no grid at all.
TEST(TimegridMapperTest, ADayWithoutUsableNamesIsNumberedByStartTime)
{
    // Every unit gets the same useless name, so only the start times can tell the periods apart.
    Json zeros = regularDay(2);
    for (Json& each : zeros["timeUnits"]) {
        each["name"] = "0";
    }
    std::swap(zeros["timeUnits"][0], zeros["timeUnits"][7]);  // order by start time, not by list
    const Mapped alone = mapOf(Json::array({zeros}));
    // The swapped list gives the same grid as a properly named day, which shows that the numbers
    // follow the start times.
    EXPECT_EQ(alone.units, mapOf(Json::array({regularDay(3)})).units);
    EXPECT_EQ(alone.findings, QStringList{QStringLiteral("UntisTimegridDayRenumbered(Tag 2)")});

    // The renumbered day has the same times as day 3, so the two merge into eight periods without
    // a duplicate finding.
    const Mapped beside = mapOf(Json{zeros, regularDay(3)});
    EXPECT_EQ(beside.units.size(), 8);
    EXPECT_EQ(beside.findings, QStringList{QStringLiteral("UntisTimegridDayRenumbered(Tag 2)")});

    // A readable number is not enough: two units named "1" on one day also lead to numbering by
    // start time, here 1 and 2.
    const Mapped duplicated = mapOf(Json::array({day(2, {unit("1", 800, 845), unit("1", 850, 935)})}));
    EXPECT_EQ(duplicated.units, (QStringList{"1 08:00-08:45", "2 08:50-09:35"}));
}

TEST(TimegridMapperTest, WrongKindsFail)
{
    // Missing members are tolerated in the cases above, but a member of the wrong kind fails the
    // whole mapping: text for the day, an object for the units, text for a start and a fraction
    // for an end.
    const test::ManualClock clock(kNow);
    for (const Json& days : {Json::array({Json{{"day", "Mo"}, {"timeUnits", Json::array()}}}),
                             Json::array({Json{{"day", 2}, {"timeUnits", Json::object()}}}),
                             Json::array({day(2, Json::array({Json{{"startTime", "0800"}, {"endTime", 845}}}))}),
                             Json::array({day(2, Json::array({Json{{"startTime", 800}, {"endTime", 8.45}}}))})}) {
        EXPECT_THROW(TimegridMapper::fromJsonList(days, clock), FormatException) << days.dump();
    }
}

// Answers each list from a script: a JSON value, or an error to throw.
class ScriptedSource final : public IUntisMetadataSource
{
public:
    using Answer = std::function<Json()>;

    Answer timegrid = [] { return Json::array({regularDay(2)}); };
    // Only the first entry has both an id and a name; the other two must be left out without
    // failing the list.
    Answer classes = [] { return Json{{{"id", 1}, {"name", "5a"}}, {{"id", 2}}, {{"name", "ohne id"}}}; };
    Answer subjects = [] { return Json{{{"id", 5}, {"name", "Mathe"}}}; };
    Answer rooms = [] { return Json{{{"id", 9}, {"name", "R101"}}}; };
    // The school year the loader passed on with the class request; empty until then.
    std::optional<qint64> askedYear;

    // The script runs inside the coroutine, so an error it throws reaches the loader when the task
    // is awaited, as a refused request would.
    QCoro::Task<Json> fetchTimegridUnits(QString, QString) override { co_return timegrid(); }
    QCoro::Task<Json> fetchClasses(QString, QString, std::optional<qint64> schoolyearId) override
    {
        askedYear = schoolyearId;
        co_return classes();
    }
    QCoro::Task<Json> fetchSubjects(QString, QString) override { co_return subjects(); }
    QCoro::Task<Json> fetchRooms(QString, QString) override { co_return rooms(); }
};

WebUntisMetadata fetch(ScriptedSource& source)
{
    const test::ManualClock clock(kNow);
    // Waits for the loader to finish, which keeps the local clock and the source alive for as long
    // as the coroutine uses them.
    return test::waitFor(
        UntisMetadataLoader::fetchMetadata(source, QStringLiteral("s"), QStringLiteral("school"), qint64{42}, clock));
}

TEST(UntisMetadataLoaderTest, GathersGridAndNames)
{
    ScriptedSource source;
    const WebUntisMetadata metadata = fetch(source);
    EXPECT_EQ(metadata.timegridUnits->size(), 8u);
    EXPECT_EQ(metadata.classNames, (UntisNames{{1, QStringLiteral("5a")}}));
    EXPECT_EQ(metadata.subjectNames, (UntisNames{{5, QStringLiteral("Mathe")}}));
    EXPECT_EQ(metadata.roomNames, (UntisNames{{9, QStringLiteral("R101")}}));
    // The year given in the helper has to arrive unchanged at the class request.
    EXPECT_EQ(source.askedYear, 42);
    EXPECT_TRUE(metadata.findings.isEmpty());
}

TEST(UntisMetadataLoaderTest, ARefusedListIsOnlyLogged)
{
    test::LogCapture capture;
    ScriptedSource source;
    // Two kinds of failure are tried together: the subjects throw, and the rooms answer with an
    // object where a list is expected. Each leaves its names empty and the classes untouched.
    source.subjects = []() -> Json {
        throw UntisGatewayException(QStringLiteral("Fehler beim Abruf der Fächer: x"), 1);
    };
    source.rooms = [] { return Json::object(); };
    const WebUntisMetadata metadata = fetch(source);
    EXPECT_TRUE(metadata.subjectNames.isEmpty());
    EXPECT_TRUE(metadata.roomNames.isEmpty());
    EXPECT_EQ(metadata.classNames.size(), 1);
    const QList<QString> lines = test::LogCapture::lines();
    // Stops the test here if the count is wrong, since the checks below index both lines.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].contains(QStringLiteral("Fehler beim Vorladen der Fächernamen"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].contains(QStringLiteral("Fehler beim Vorladen der Raumnamen"))) << lines[1].toStdString();
}

TEST(UntisMetadataLoaderTest, ARefusedTimeGridFails)
{
    ScriptedSource source;
    source.timegrid = []() -> Json { throw UntisGatewayException(QStringLiteral("Fehler beim Timegrid-Abruf: x"), 3); };
    EXPECT_THROW(fetch(source), UntisGatewayException);

    ScriptedSource empty;
    // An empty grid is a valid answer and gives no periods, unlike a refused one, which ends the
    // whole fetch.
    empty.timegrid = [] { return Json::array(); };
    EXPECT_TRUE(fetch(empty).timegridUnits->empty());
}

}  // namespace
}  // namespace sorvantik
