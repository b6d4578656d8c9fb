/*
 * Checks when fetched metadata is reused and when its time grid is stored. A fake gateway counts
 * the fetches, so an unchanged count means the answer came from what the use case kept; a fake
 * repository counts the grid saves. Time moves only when a test sets the manual clock, which lets
 * the twelve-hour limit be tested to the second. Each use case instance starts with nothing kept.
 */
#include "packages/webuntis/fetch_web_untis_metadata_use_case.h"

#include "packages/core/app_error.h"
#include "tests/support/manual_clock.h"
#include "tests/support/wait_for.h"

#include <gtest/gtest.h>

using namespace sorvantik;

namespace {

// Answers metadata with the names it is given and counts the calls; nothing else is asked here.
class MetadataGateway final : public IUntisGateway
{
public:
    int calls = 0;
    // When false the answer still carries a time grid but no class, subject or room name.
    bool withNames = true;

    QCoro::Task<void> authenticate(QString, QString, QString, QString) override { co_return; }
    std::optional<qint64> personId() const override { return 17; }
    QCoro::Task<WebUntisMetadata> fetchMetadata(QString, QString, std::optional<qint64>) override
    {
        ++calls;
        WebUntisMetadata metadata;
        // One period from 08:00 to 08:45, given as minutes since midnight: 480 is 8 * 60 and 525
        // is 45 more.
        metadata.timegridUnits = makeTimegridUnitList(
            {TimegridUnitEntity{1, ClockTime::fromMinutes(480), ClockTime::fromMinutes(525), Instant()}});
        if (withNames) {
            metadata.classNames.insert(12, QStringLiteral("5a"));
        }
        co_return metadata;
    }
    QCoro::Task<MappedUntisTimetable> fetchTimetable(QString, QString, CalendarDay, CalendarDay,
                                                     WebUntisMetadata) override
    {
        co_return MappedUntisTimetable{};
    }
    QCoro::Task<UntisSchoolYearDates> getSchoolYearDates(QString, QString, int) override
    {
        // Throws rather than returning a made-up value, so a test that reaches it by mistake
        // fails.
        throw StateError(QStringLiteral("not asked"));
    }
    QCoro::Task<void> releaseSession(QString, QString) override { co_return; }
};

// Counts saves without keeping the grid; reading always gives an empty one.
class RecordingTimegrid final : public ITimegridRepository
{
public:
    int saves = 0;
    Stream<TimegridUnitList> watchTimegrid() override { return {}; }
    QCoro::Task<TimegridUnitList> getTimegrid() override { co_return makeTimegridUnitList({}); }
    QCoro::Task<void> saveTimegrid(TimegridUnitList) override
    {
        ++saves;
        co_return;
    }
};

}  // namespace

TEST(FetchWebUntisMetadataUseCaseTest, MetadataIsKeptTwelveHoursPerSchoolYearUnlessForcedOrWithoutNames)
{
    const auto gateway = std::make_shared<MetadataGateway>();
    const auto clock = std::make_shared<test::ManualClock>(Instant::utc(2025, 9, 15));
    // The teacher owns the grid here, so this test is about the kept metadata alone.
    FetchWebUntisMetadataUseCase useCase(
        gateway, std::make_shared<RecordingTimegrid>(), [] { return std::optional<bool>(true); }, clock);
    const auto alive = [] { return true; };
    const auto fetch = [&](bool force, std::optional<qint64> year) {
        return test::waitFor(useCase.execute(QStringLiteral("demo"), QStringLiteral("Demo"), force, alive, year));
    };

    EXPECT_EQ(fetch(false, 11).classNames.value(12), QStringLiteral("5a"));
    fetch(false, 11);
    EXPECT_EQ(gateway->calls, 1);
    // No school year is a key of its own and does not reuse the entry of year 11.
    fetch(false, std::nullopt);  // another key
    EXPECT_EQ(gateway->calls, 2);
    fetch(true, 11);
    EXPECT_EQ(gateway->calls, 3);
    // The clock has stood still until now, so this is 11:59:59 after the last fetch, one second
    // inside the limit.
    clock->set(clock->now().plus(std::chrono::hours(12)).minus(std::chrono::seconds(1)));
    fetch(false, 11);  // the forced fetch renewed the entry
    EXPECT_EQ(gateway->calls, 3);
    // Now 24:59:59 after the last fetch, well past twelve hours, so the entry has to be fetched
    // again.
    clock->set(clock->now().plus(std::chrono::hours(13)));
    fetch(false, 11);
    EXPECT_EQ(gateway->calls, 4);

    // Without any class, subject or room name nothing is kept: the next call asks again.
    gateway->withNames = false;
    // Year 12 is a new key, so the first call would ask in any case (5); the second shows that
    // nothing was kept (6).
    fetch(false, 12);
    fetch(false, 12);
    EXPECT_EQ(gateway->calls, 6);
}

TEST(FetchWebUntisMetadataUseCaseTest, TheGridIsStoredOnlyWhileTheTeacherOwnsNoGridAndTheSessionLives)
{
    struct Case
    {
        const char* name;
        std::optional<bool> owned;
        bool alive;
        int saves;
    };
    // A save needs both an ownership answer of exactly false and a living session. An ownership
    // not known yet counts like an own grid, so the teacher's grid is not overwritten before the
    // settings are loaded.
    const Case cases[] = {
        {"grid not owned", false, true, 1},
        {"own grid", true, true, 0},
        {"settings not loaded yet", std::nullopt, true, 0},
        {"session ended", false, false, 0},
    };
    for (const Case& c : cases) {
        const auto timegrid = std::make_shared<RecordingTimegrid>();
        FetchWebUntisMetadataUseCase useCase(
            std::make_shared<MetadataGateway>(), timegrid, [owned = c.owned] { return owned; },
            std::make_shared<test::ManualClock>(Instant::utc(2025, 9, 15)));
        test::waitFor(useCase.execute(
            QStringLiteral("demo"), QStringLiteral("Demo"), false, [alive = c.alive] { return alive; }, std::nullopt));
        EXPECT_EQ(timegrid->saves, c.saves) << c.name;
    }
}
