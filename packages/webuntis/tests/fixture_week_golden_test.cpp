/*
 * Runs a stored week of periods through the mapper and compares the complete result with a stored
 * reference. The grid, names, person id, key and clock are all fixed here, so differences come
 * from the fixture, the mapping or the way results are written as text. A change in any mapped
 * lesson or finding shows up in one comparison.
 */
#include "packages/timetable/timegrid/timegrid.h"
#include "packages/webuntis/tests/untis_lesson_json.h"
#include "packages/webuntis/mapping/web_untis_mapper.h"
#include "tests/support/manual_clock.h"

#include <QFile>

#include <gtest/gtest.h>

#include <fstream>

// The reviewed fixture week mapped as a whole, lessons and findings written as ordered JSON and
// compared with the reviewed reference. SORVANTIK_UPDATE_GOLDEN=1 rewrites the reference instead;
// review its diff before committing it.
namespace sorvantik {
namespace {

using Json = nlohmann::ordered_json;

const char* const kDataDir = SORVANTIK_WEBUNTIS_TEST_DATA;

Json readJson(const std::string& path)
{
    std::ifstream in(path);
    // Reports the path of an unreadable file first; the parse that follows then throws and ends
    // the test.
    EXPECT_TRUE(in.good()) << path;
    return Json::parse(in);
}

TEST(FixtureWeekGoldenTest, MapsAsReviewed)
{
    const std::string dir(kDataDir);
    const Json periods = readJson(dir + "/fixture_week.json");
    QByteArray key;
    for (int i = 0; i < 32; ++i) {
        key.append(static_cast<char>(i));
    }
    const DataEncryptionService encryption(key);
    // A fixed instant keeps the lessons' updatedAt the same in every run.
    const test::ManualClock clock(Instant::utc(2025, 9, 1));
    const MappedUntisTimetable mapped =
        WebUntisMapper::map(periods, Timegrid::synthetic(8).toUnits(Instant::epoch()), {{12, QStringLiteral("5a")}},
                            {{5, QStringLiteral("Mathematik")}, {7, QStringLiteral("Deutsch")}},
                            {{9, QStringLiteral("R101")}}, encryption, QStringLiteral("17"), clock);

    Json actual{{"lessons", Json::array()}, {"findings", Json::array()}};
    for (const UntisLessonEntity& lesson : mapped.lessons) {
        actual["lessons"].push_back(test::untisLessonJson(lesson));
    }
    for (const UntisImportFinding& finding : mapped.findings) {
        actual["findings"].push_back(toString(finding).toStdString());
    }
    const std::string referencePath = dir + "/fixture_week.mapped.json";
    if (qEnvironmentVariableIsSet("SORVANTIK_UPDATE_GOLDEN")) {
        std::ofstream(referencePath) << actual.dump(2) << '\n';
        // Leaves before the comparison, so a rewriting run is reported as skipped and not as
        // passed.
        GTEST_SKIP() << "reference rewritten";
    }
    // The reference is parsed and written again, so its whitespace does not matter, while the
    // order of members does, because ordered_json keeps it.
    EXPECT_EQ(actual.dump(2), readJson(referencePath).dump(2));
}

}  // namespace
}  // namespace sorvantik
