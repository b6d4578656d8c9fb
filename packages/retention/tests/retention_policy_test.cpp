/*
 * Pins the rules that decide what is old enough to delete, and the stored texts around them. The
 * mode is read from a setting with a fallback by country; the policy then turns mode, school years
 * and an instant into eligible years and a lesson cutoff. Announcement and trace must survive a
 * round trip through JSON and reject unusable input, the coverage list must name each table once,
 * and the snooze must end on the right day. Only the cutoff depends on the process time zone, so
 * its test runs in a fixture that sets and restores TZ.
 */
#include "packages/retention/retention_announcement.h"
#include "packages/retention/retention_coverage.h"
#include "packages/retention/retention_mode.h"
#include "packages/retention/retention_policy.h"
#include "packages/retention/retention_snooze.h"
#include "packages/retention/retention_trace.h"

#include "packages/core/app_error.h"
#include "tests/support/in_memory_local_prefs_store.h"
#include "tests/support/wait_for.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

using namespace sorvantik;

namespace {

// "today" is a local day: the cutoff's tests read it in Berlin.
class BerlinTime : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The text is copied before setenv runs, because the pointer from getenv may no longer be
        // valid afterwards. An empty optional records that TZ was not set at all, which differs
        // from a TZ set to an empty text.
        const char* old = std::getenv("TZ");
        m_old = old ? std::optional<std::string>(old) : std::nullopt;
        setenv("TZ", "Europe/Berlin", 1);
        // Makes the C library read TZ again; without it local times could still follow the zone
        // used before.
        tzset();
    }
    // Puts the zone back for the tests that run later in the same process, and removes TZ where it
    // was not set before, so that the system's own zone applies again.
    void TearDown() override
    {
        if (m_old) {
            setenv("TZ", m_old->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

private:
    std::optional<std::string> m_old;
};

Instant at(const char* iso)
{
    return Instant::parseIso(QString::fromLatin1(iso));
}

}  // namespace

// The country counts where the text gives no usable mode: Germany falls back to asking after 3
// years, Austria, Switzerland and no country to 6. A usable text is exactly "never", or "ask" or
// "auto" with one positive number. Zero, a negative number, a further part, another word or a
// capital letter lead to the fallback. 999999999 is still accepted, while 99999999999, which does
// not fit into 32 bits, is not.
TEST(RetentionModeTest, ReadsTheStoredTextOrFallsBackToTheCountrysStandard)
{
    struct Case
    {
        std::optional<QString> text;
        std::optional<QString> country;
        RetentionMode expected;
    };
    const std::optional<QString> none;
    const std::optional<QString> de = QStringLiteral("DE");
    const Case cases[] = {
        {none, none, AskAfterYears{6}},
        {none, de, AskAfterYears{3}},
        {none, QStringLiteral("AT"), AskAfterYears{6}},
        {none, QStringLiteral("CH"), AskAfterYears{6}},
        {QStringLiteral("never"), de, NeverDelete{}},
        {QStringLiteral("ask:5"), de, AskAfterYears{5}},
        {QStringLiteral("auto:8"), de, AutoAfterYears{8}},
        {QStringLiteral("ask:999999999"), de, AskAfterYears{999999999}},
        {QStringLiteral("ask:0"), de, AskAfterYears{3}},
        {QStringLiteral("auto:-2"), de, AskAfterYears{3}},
        {QStringLiteral("auto:x"), de, AskAfterYears{3}},
        {QStringLiteral("keep:4"), de, AskAfterYears{3}},
        {QStringLiteral("ask:3:1"), de, AskAfterYears{3}},
        {QStringLiteral("ask:99999999999"), none, AskAfterYears{6}},
        {QStringLiteral(""), none, AskAfterYears{6}},
        {QStringLiteral("Never"), none, AskAfterYears{6}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(retentionModeFromSetting(c.text, c.country), c.expected)
            << c.text.value_or(QStringLiteral("<none>")).toStdString() << " / "
            << c.country.value_or(QStringLiteral("<none>")).toStdString();
    }
    // The stored text goes back to what it came from.
    for (const RetentionMode& mode :
         {RetentionMode{NeverDelete{}}, RetentionMode{AskAfterYears{4}}, RetentionMode{AutoAfterYears{10}}}) {
        // None of the three modes equals the German fallback of asking after 3 years, so a text
        // that could not be read back would show up here.
        EXPECT_EQ(retentionModeFromSetting(retentionModeSettingValue(mode), de), mode);
    }
    EXPECT_EQ(retentionModeSettingValue(AutoAfterYears{3}), QStringLiteral("auto:3"));
    // The text alone would be enough here, yet the unknown country still fails: it is checked even
    // when no fallback is needed. The try block is there because message and argument name are
    // compared too, which EXPECT_THROW does not do.
    try {
        retentionModeFromSetting(QStringLiteral("ask:3"), QStringLiteral("FR"));
        FAIL() << "an unknown country must fail";
    } catch (const ArgumentError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Unbekanntes Land"));
        EXPECT_EQ(error.argumentName(), QStringLiteral("chosenCountry"));
    }
}

// The comparison is strict: 31 July 2021 plus 3 years gives 2024-07-31 at 12:00 UTC, and that very
// instant is still too early, one millisecond later is not.
TEST(RetentionPolicyTest, AYearBecomesEligibleAtNoonUtcOfItsLastDayYearsLater)
{
    const SchoolYearConfigSet de = SchoolYearConfigSet::forCountry(QStringLiteral("DE"));
    struct Case
    {
        const char* now;
        bool eligible;
    };
    // 20/21 ends on 31 July 2021 in Germany.
    const Case cases[] = {
        {"2024-07-31T00:00:00Z", false},
        {"2024-07-31T11:59:59.999Z", false},
        {"2024-07-31T12:00:00Z", false},
        {"2024-07-31T12:00:00.001Z", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RetentionPolicy::isPurgeEligible(QStringLiteral("20/21"), at(c.now), de, AskAfterYears{3}),
                  c.eligible)
            << c.now;
    }
    // Without a period no instant is late enough, not even one in 2099.
    EXPECT_FALSE(
        RetentionPolicy::isPurgeEligible(QStringLiteral("20/21"), at("2099-01-01T00:00:00Z"), de, NeverDelete{}));
    // A last day of 29 February, one year on, is 1 March.
    const QMap<QString, SchoolYearConfig> stored{
        {QStringLiteral("23/24"), SchoolYearConfig{DaySpan(CalendarDay::of(2023, 8, 1), CalendarDay::of(2024, 2, 29)),
                                                   CalendarDay::of(2024, 1, 31)}}};
    // The stored span takes the place of the country's standard one, so 23/24 ends on 29 February
    // here and not on 31 July.
    const SchoolYearConfigSet leap = SchoolYearConfigSet::validated(stored, QStringLiteral("DE"));
    EXPECT_FALSE(
        RetentionPolicy::isPurgeEligible(QStringLiteral("23/24"), at("2025-03-01T12:00:00Z"), leap, AutoAfterYears{1}));
    EXPECT_TRUE(RetentionPolicy::isPurgeEligible(QStringLiteral("23/24"), at("2025-03-01T12:00:00.001Z"), leap,
                                                 AutoAfterYears{1}));
    // A period past the calendar never comes.
    EXPECT_FALSE(RetentionPolicy::isPurgeEligible(QStringLiteral("20/21"), at("2026-01-01T00:00:00Z"), de,
                                                  AskAfterYears{999999999}));
    // The years come back sorted although they go in mixed. On 1 January 2025 the end of 20/21
    // plus 3 years has passed, while 21/22 has to wait until 31 July 2025 and 22/23 a year longer.
    EXPECT_EQ(RetentionPolicy::purgeEligibleYears({"22/23", "19/20", "21/22", "20/21"}, at("2025-01-01T00:00:00Z"), de,
                                                  AskAfterYears{3}),
              QStringList({"19/20", "20/21"}));
    // A label that is not of the form "20/21" throws instead of counting as not eligible, so a
    // malformed year cannot pass for a recent one.
    EXPECT_THROW(
        RetentionPolicy::isPurgeEligible(QStringLiteral("2020"), at("2025-01-01T00:00:00Z"), de, AskAfterYears{3}),
        ArgumentError);
}

// Two clocks meet here: the current school year follows the local day, the age of a year follows
// noon UTC. At 11:00 UTC on 31 July 2024 the year 20/21 is not yet old enough, so the cutoff is
// the end of 19/20, 31 July 2020; after noon it moves to 31 July 2021. For Austria exactly 12:00
// UTC on 31 August still gives 2020. The rows at 22:00 UTC cross into the new local year, and the
// cutoff must not jump with it.
TEST_F(BerlinTime, TheLessonCutoffIsTheEndOfTheNewestYearOldEnough)
{
    struct Case
    {
        const char* country;
        const char* now;
        std::optional<CalendarDay> cutoff;
    };
    // Local midnight in Berlin in summer is 22:00 UTC the day before.
    const Case cases[] = {
        // Germany: the current year starts on 1 August; 20/21 (ends 31.07.2021) is old enough on 31.07.2024
        // after noon, 21/22 only from 31.07.2025.
        {"DE", "2024-07-31T21:59:59Z", CalendarDay::of(2021, 7, 31)},
        {"DE", "2024-07-31T22:00:00Z", CalendarDay::of(2021, 7, 31)},
        {"DE", "2024-07-31T11:00:00Z", CalendarDay::of(2020, 7, 31)},
        {"DE", "2025-07-31T12:00:00.001Z", CalendarDay::of(2022, 7, 31)},
        // Austria: years end on 31 August; the year turns at local midnight into 1 September.
        {"AT", "2024-08-31T12:00:00Z", CalendarDay::of(2020, 8, 31)},
        {"AT", "2024-08-31T21:59:59Z", CalendarDay::of(2021, 8, 31)},
        {"AT", "2024-08-31T22:00:00Z", CalendarDay::of(2021, 8, 31)},
        // Nothing ended three years ago before 2003.
        {"DE", "2003-01-01T00:00:00Z", std::nullopt},
    };
    for (const Case& c : cases) {
        const SchoolYearConfigSet set = SchoolYearConfigSet::forCountry(QString::fromLatin1(c.country));
        EXPECT_EQ(RetentionPolicy::untisPurgeCutoff(at(c.now), set, AutoAfterYears{3}), c.cutoff)
            << c.country << " " << c.now;
    }
    const SchoolYearConfigSet de = SchoolYearConfigSet::forCountry(QStringLiteral("DE"));
    // Never gives no cutoff at all, not a very early day.
    EXPECT_EQ(RetentionPolicy::untisPurgeCutoff(at("2025-01-01T00:00:00Z"), de, NeverDelete{}), std::nullopt);
    // A huge period stops at 00/01 instead of walking a billion years back.
    EXPECT_EQ(RetentionPolicy::untisPurgeCutoff(at("2025-01-01T00:00:00Z"), de, AskAfterYears{999999999}),
              std::nullopt);
}

TEST(RetentionJsonTest, AnnouncementAndTraceWriteTheirKeysInOrderAndReadBadInputAsNone)
{
    const RetentionAnnouncement announcement{CalendarDay::of(2025, 9, 3), QStringLiteral("21/22"),
                                             QStringLiteral("auto:3")};
    // Compared as text, so the order of the keys and the lack of spaces are part of the format.
    EXPECT_EQ(announcement.toJson(),
              QStringLiteral(R"({"due_at":"2025-09-03","announced_for":"21/22","mode":"auto:3"})"));
    EXPECT_EQ(RetentionAnnouncement::fromJson(announcement.toJson()), announcement);
    EXPECT_EQ(announcement.toString(), QStringLiteral("RetentionAnnouncement(21/22 unter auto:3 → 2025-09-03)"));

    // The values are given by position, in the order in which RetentionTrace declares its fields;
    // moving a field there changes the meaning of this line and of the expected values below.
    RetentionTrace trace{CalendarDay::of(2025, 8, 20), QStringLiteral("19/20"), 2, 51, 730, 14, 2, 0};
    EXPECT_EQ(trace.toJson(), QStringLiteral(R"({"at":"2025-08-20","oldest_year":"19/20","classes":2,"students":51,)"
                                             R"("grades":730,"holidays":14,"school_years":2,"untis_lessons":0})"));
    EXPECT_EQ(RetentionTrace::fromJson(trace.toJson()), trace);

    // An announcement is all or nothing: the three keys must be there, each with a text, and the
    // day must exist. The last entry has three good keys and still fails, because of the deeply
    // nested arrays under an additional key.
    const char* badAnnouncements[] = {
        "",
        "{",
        "[]",
        "\"2025-09-03\"",
        R"({"due_at":"03.09.2025","announced_for":"21/22","mode":"auto:3"})",
        R"({"due_at":20250903,"announced_for":"21/22","mode":"auto:3"})",
        // A day that does not exist, never carried over into 2025-01-01.
        R"({"due_at":"2024-13-01","announced_for":"21/22","mode":"auto:3"})",
        R"({"announced_for":"21/22","mode":"auto:3"})",
        R"({"due_at":"2025-09-03","mode":"auto:3"})",
        R"({"due_at":"2025-09-03","announced_for":2122,"mode":"auto:3"})",
        R"({"due_at":"2025-09-03","announced_for":"21/22","mode":null})",
        R"({"due_at":"2025-09-03","announced_for":"21/22","mode":"auto:3","x":[[[[[[[[[[[]]]]]]]]]]]})",
    };
    for (const char* text : badAnnouncements) {
        EXPECT_EQ(RetentionAnnouncement::fromJson(QString::fromLatin1(text)), std::nullopt) << text;
    }
    // A setting that was never stored reads the same as an unusable one.
    EXPECT_EQ(RetentionAnnouncement::fromJson(std::nullopt), std::nullopt);

    // Only a valid day is needed; a wrong type or a missing count is 0.
    const std::optional<RetentionTrace> bare = RetentionTrace::fromJson(QStringLiteral(R"({"at":"2025-08-20"})"));
    // Stops the test here on a failed read, since the next line dereferences the optional.
    ASSERT_TRUE(bare);
    EXPECT_EQ(*bare, (RetentionTrace{CalendarDay::of(2025, 8, 20), QString(), 0, 0, 0, 0, 0, 0}));
    const std::optional<RetentionTrace> mixed = RetentionTrace::fromJson(QStringLiteral(
        R"({"at":"2025-08-20","oldest_year":7,"classes":"2","students":1.5,"grades":-3,"holidays":99999999999})"));
    ASSERT_TRUE(mixed);
    // The trace is lenient where the announcement is strict. The year 7 is no text and becomes
    // empty; "2" is a text, 1.5 is no whole number and 99999999999 exceeds 32 bits, so these
    // counts become 0. A negative whole number such as -3 is kept as it is, and the absent counts
    // are 0.
    EXPECT_EQ(*mixed, (RetentionTrace{CalendarDay::of(2025, 8, 20), QString(), 0, 0, -3, 0, 0, 0}));
    for (const char* text : {"", "nope", "[1]", R"({"at":"20.08.2025"})", R"({"at":"2024-13-01"})", R"({"at":null})",
                             R"({"classes":2})"}) {
        EXPECT_EQ(RetentionTrace::fromJson(QString::fromLatin1(text)), std::nullopt) << text;
    }
}

TEST(RetentionCoverageTest, EveryTableOnceAndTheRootsOfEachGroup)
{
    QSet<QString> tables;
    for (const RetentionCoverageEntry& entry : retentionCoverage()) {
        // Checked before the insert, because the set would swallow a second entry for the same
        // table without a trace.
        EXPECT_FALSE(tables.contains(entry.table)) << entry.table.toStdString();
        tables.insert(entry.table);
        // An entry has a group exactly when its kind ties it to a school year.
        EXPECT_EQ(entry.group.has_value(), entry.kind != RetentionCoverageEntry::Kind::notYearScoped);
    }
    // The number is pinned, so an entry added to or dropped from the list has to be matched here.
    EXPECT_EQ(tables.size(), 17);

    using G = RetentionGroup;
    // Groups that hang below a class lead back to the classes; lessons, holidays and school years
    // are roots of their own.
    const std::pair<G, QSet<G>> roots[] = {
        {G::klassen, {G::klassen}},
        {G::lernende, {G::klassen}},
        {G::noten, {G::klassen}},
        {G::leistungsnachweise, {G::klassen}},
        {G::tagesgeschehen, {G::klassen}},
        {G::organisation, {G::klassen}},
        {G::stundenplanSerien, {G::klassen}},
        {G::untisStunden, {G::untisStunden}},
        {G::ferien, {G::ferien}},
        {G::schuljahre, {G::schuljahre}},
    };
    for (const auto& [group, expected] : roots) {
        EXPECT_EQ(rootGroupsOf(group), expected) << int(group);
    }
}

TEST(RetentionSnoozeTest, ASnoozeOnDaySilencesTheQuestionUntilDayPlusThirteen)
{
    auto store = std::make_shared<test::InMemoryLocalPrefsStore>();
    RetentionSnooze snooze(store);
    const CalendarDay day = CalendarDay::of(2025, 8, 20);
    // Waits for the asynchronous write to finish, so that the store can be read directly on the
    // next line.
    test::waitFor(snooze.snooze(day));
    // What is stored is the first day on which the question may come back: 20 August plus 14 days.
    // Day 13, 2 September, is therefore the last silent one.
    EXPECT_EQ(store->values.value("retention_snooze_until"), QStringLiteral("2025-09-03"));
    EXPECT_TRUE(test::waitFor(snooze.isSnoozed(day)));
    EXPECT_TRUE(test::waitFor(snooze.isSnoozed(day.addDays(13))));
    EXPECT_FALSE(test::waitFor(snooze.isSnoozed(day.addDays(14))));
    test::waitFor(snooze.clear());
    // Clearing removes the key itself instead of leaving an empty text behind.
    EXPECT_FALSE(store->values.contains("retention_snooze_until"));
    EXPECT_FALSE(test::waitFor(snooze.isSnoozed(day)));
}
