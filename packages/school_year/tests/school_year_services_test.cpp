/*
 * Runs the school-year commands and queries through the real capability, with in-memory stores and
 * a date the test can change. The fixture writes or reads the encoded choice directly in the
 * preferences, so a test can set up a state and check what a command left behind. A hold in the
 * year repository can stop reads midway, which makes overlapping commands repeatable without
 * timing.
 */
#include "packages/school_year/school_year_capability.h"
#include "packages/school_year/src/school_year_view_service.h"

#include "packages/core/app_error.h"
#include "tests/support/in_memory_local_prefs_store.h"
#include "tests/support/wait_for.h"

#include <gtest/gtest.h>

#include <coroutine>

namespace sorvantik {
namespace {

// With the fixture's date in 25/26, these give two earlier years, the current one and a later one.
const QString y2324 = QStringLiteral("23/24");
const QString y2425 = QStringLiteral("24/25");
const QString y2526 = QStringLiteral("25/26");
const QString y2627 = QStringLiteral("26/27");

// Holds the awaiting reads until the test opens it.
class Hold
{
public:
    // While open, an awaiting read goes on without suspending.
    bool await_ready() const noexcept { return m_state->open; }
    void await_suspend(std::coroutine_handle<> handle) const { m_state->waiting.push_back(handle); }
    void await_resume() const noexcept {}
    void close() const { m_state->open = false; }
    void open() const
    {
        // The flag is set before resuming, so a coroutine that awaits again passes straight
        // through.
        m_state->open = true;
        // The list is taken out first, because a resumed coroutine may add to waiting, and that
        // would disturb a loop running over it.
        for (auto handle : std::exchange(m_state->waiting, {})) {
            handle.resume();
        }
    }

private:
    struct State
    {
        // Open by default, so tests that do not use the hold run without stopping.
        bool open = true;
        std::vector<std::coroutine_handle<>> waiting;
    };
    // Copies share this state: closing or opening one copy acts on the others as well.
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

// Keeps the years in a map that tests fill and inspect directly.
class MemorySchoolYears final : public ISchoolYearRepository
{
public:
    QMap<QString, SchoolYearConfig> rows;
    int upserts = 0;
    Hold hold;

    QCoro::Task<QMap<QString, SchoolYearConfig>> getAll() override
    {
        // The copy lives in the coroutine frame and keeps the shared state alive while the read is
        // suspended.
        const Hold gate = hold;
        co_await gate;
        // The rows are copied after the gate, so a held read returns the rows as they are when it
        // is released.
        co_return QMap(rows);
    }
    QCoro::Task<QMap<QString, SchoolYearConfig>> getAll(WriteScope&) override { return getAll(); }
    Stream<QMap<QString, SchoolYearConfig>> watchAll() override
    {
        // The stream gives the rows as they were at the call to watchAll; later changes are not
        // sent.
        return Stream<QMap<QString, SchoolYearConfig>>::create(
            [rows = rows](StreamSink<QMap<QString, SchoolYearConfig>> sink) -> std::function<void()> {
                sink.add(rows);
                return {};
            });
    }
    QCoro::Task<void> upsert(QString label, SchoolYearConfig config) override
    {
        ++upserts;
        // Inserting replaces a row already stored under the label, as an upsert must.
        rows.insert(label, config);
        co_return;
    }
    QCoro::Task<void> deleteForLabel(QString label) override
    {
        rows.remove(label);
        co_return;
    }
    QCoro::Task<void> deleteForLabel(WriteScope&, QString label) override { return deleteForLabel(std::move(label)); }
};

// Holds just the country; an empty one stands for a region that was not set.
class CountrySettings final : public ISettingsRepository
{
public:
    QString country;

    QCoro::Task<QList<AppSettingEntity>> getSettings() override
    {
        QList<AppSettingEntity> rows;
        // Without a country there is no row at all, so readConfigSet takes the path for a missing
        // setting.
        if (!country.isEmpty()) {
            rows.append(AppSettingEntity{QStringLiteral("country"), country, Instant()});
        }
        co_return rows;
    }
    QCoro::Task<QList<AppSettingEntity>> getSettings(WriteScope&) override { return getSettings(); }
    Stream<QList<AppSettingEntity>> watchSettings() override { return {}; }
    QCoro::Task<void> saveSetting(QString key, QString value) override
    {
        // Other keys are accepted and dropped.
        if (key == u"country") {
            country = value;
        }
        co_return;
    }
    QCoro::Task<void> saveSetting(WriteScope&, QString key, QString value) override
    {
        return saveSetting(std::move(key), std::move(value));
    }
    QCoro::Task<void> setRegion(QString newCountry, QString) override
    {
        country = newCountry;
        co_return;
    }
};

// Reports zero for both counts; the capability needs a preview object, but these tests do not
// examine its result.
class NoShift final : public ISemesterShiftPreview
{
public:
    QCoro::Task<SemesterShiftReport> preview(QString, SchoolYearConfig, SchoolYearConfig) override
    {
        co_return SemesterShiftReport{};
    }
};

// GoogleTest makes a fresh fixture for each test, so stores and date do not carry over from one to
// the next.
class SchoolYearServicesTest : public ::testing::Test
{
protected:
    std::shared_ptr<test::InMemoryLocalPrefsStore> prefs = std::make_shared<test::InMemoryLocalPrefsStore>();
    std::shared_ptr<MemorySchoolYears> years = std::make_shared<MemorySchoolYears>();
    std::shared_ptr<CountrySettings> settings = std::make_shared<CountrySettings>();
    // Tests assign a new day to move time on.
    CalendarDay today = CalendarDay::of(2025, 9, 10);  // in 25/26
    // Must stay below the members it uses, since they are initialised in order of declaration. The
    // lambda reads today at each call, so a later change of the date reaches the services.
    SchoolYearCapability capability =
        buildSchoolYearCapability(prefs, years, std::make_shared<NoShift>(), settings, [this] { return today; });

    // Writes past the commands, so a test can start from a state that no switch produced.
    void store(const ActiveYearState& state)
    {
        prefs->values.insert(SchoolYearViewService::activeYearKey, state.encode());
    }
    // A missing key becomes none, not an empty text, as for a store that has no value.
    std::optional<ActiveYearState> stored() const
    {
        return ActiveYearState::tryDecode(
            prefs->values.contains(SchoolYearViewService::activeYearKey)
                ? std::optional<QString>(prefs->values.value(SchoolYearViewService::activeYearKey))
                : std::nullopt);
    }
    std::optional<QString> rollover()
    {
        // The outcome needs a name, because get_if returns a pointer into it.
        const auto outcome = test::waitFor(capability.viewCommands->rolloverIfDue());
        const auto* ok = std::get_if<WriteOk<std::optional<QString>>>(&outcome);
        EXPECT_NE(ok, nullptr);
        // A failed or busy run has already failed the expectation above; none only avoids reading
        // through a null pointer.
        return ok ? ok->value : std::nullopt;
    }
    std::optional<QString> notice() { return test::waitFor(capability.viewQueries->pendingRolloverNotice()); }
    static QString errorOf(const WriteOutcome<>& outcome)
    {
        try {
            // Expects an outcome that holds a WriteFailure; std::get throws for the other
            // alternatives, and that exception is not caught here.
            std::get<WriteFailure>(outcome).rethrow();
        } catch (const AppError& error) {
            return error.message();
        }
        return {};
    }
};

// The texts are what the preferences hold beforehand; target is what the rollover returns, and
// noticeAfter what is pending once it has run.
struct RolloverRow
{
    const char* name;
    std::optional<QString> storedText;
    std::optional<QString> ackLabel;
    std::optional<QString> target;
    std::optional<QString> noticeAfter;
};

// The rules' table with C = 25/26, row by row.
TEST_F(SchoolYearServicesTest, RolloverTableRowByRow)
{
    // The rows with the label alt show a difference: neither reason rolls over, as the label has
    // no start year, but the automatic one still asks for its notice because that check compares
    // texts only.
    const std::vector<RolloverRow> rows{
        {"fresh device", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"unreadable text", QStringLiteral("{kaputt"), std::nullopt, std::nullopt, std::nullopt},
        {"user X chosen while C was current", ActiveYearState::byUser(y2324, y2526).encode(), std::nullopt,
         std::nullopt, std::nullopt},
        {"user X older than C, chosen earlier", ActiveYearState::byUser(y2324, y2425).encode(), std::nullopt, y2526,
         y2526},
        {"user X not older than C", ActiveYearState::byUser(y2627, y2425).encode(), std::nullopt, std::nullopt,
         std::nullopt},
        {"forced X older than C", ActiveYearState::forced(y2324).encode(), std::nullopt, y2526, y2526},
        {"automatic C, not acknowledged", ActiveYearState::byAutomation(y2526, y2526).encode(), y2425, std::nullopt,
         y2526},
        {"automatic C, acknowledged", ActiveYearState::byAutomation(y2526, y2526).encode(), y2526, std::nullopt,
         std::nullopt},
        {"user label without start year", ActiveYearState::byUser(QStringLiteral("alt"), y2425).encode(), std::nullopt,
         std::nullopt, std::nullopt},
        {"automatic label without start year", ActiveYearState::byAutomation(QStringLiteral("alt"), y2425).encode(),
         std::nullopt, std::nullopt, QStringLiteral("alt")},
    };
    for (const RolloverRow& row : rows) {
        SCOPED_TRACE(row.name);
        // All rows share one fixture, so what the previous row stored has to go first.
        prefs->values.clear();
        if (row.storedText) {
            prefs->values.insert(SchoolYearViewService::activeYearKey, *row.storedText);
        }
        if (row.ackLabel) {
            prefs->values.insert(SchoolYearViewService::rolloverAckKey, *row.ackLabel);
        }
        const std::optional<ActiveYearState> before = stored();
        // The rollover has to run before the next two checks, which look at what it left behind.
        // With a target, the new state names 25/26 as year and as deciding year; without one, the
        // old state must be unchanged.
        EXPECT_EQ(rollover(), row.target);
        EXPECT_EQ(stored(), row.target ? std::optional(ActiveYearState::byAutomation(*row.target, y2526)) : before);
        EXPECT_EQ(notice(), row.noticeAfter);
    }
}

// Follows one choice over the change of year: kept, moved on, announced and acknowledged.
TEST_F(SchoolYearServicesTest, AViewedOlderYearRollsOverOnceAndItsNoticeEndsWithTheAcknowledgement)
{
    today = CalendarDay::of(2025, 3, 1);
    store(ActiveYearState::byUser(y2324, y2425));
    EXPECT_EQ(rollover(), std::nullopt);  // chosen during 24/25: nothing while 24/25 lasts
    EXPECT_EQ(notice(), std::nullopt);

    // 1 Aug 2025 is the first day of 25/26 under the default bounds, so the deciding year 24/25 is
    // no longer current.
    today = CalendarDay::of(2025, 8, 1);
    EXPECT_EQ(rollover(), y2526);
    EXPECT_EQ(notice(), y2526);
    // The first run stored 25/26 as chosen, so there is nothing left to move.
    EXPECT_EQ(rollover(), std::nullopt);
    EXPECT_TRUE(isWriteOk(test::waitFor(capability.viewCommands->acknowledgeRollover(y2526))));
    EXPECT_EQ(prefs->values.value(SchoolYearViewService::rolloverAckKey), y2526);
    EXPECT_EQ(notice(), std::nullopt);
}

// Once the chosen year begins, it equals the current one and no rollover happens. The reason stays
// user, and so no notice appears.
TEST_F(SchoolYearServicesTest, AFutureYearChosenByTheTeacherNeverShowsANotice)
{
    today = CalendarDay::of(2025, 3, 1);
    const auto outcome = test::waitFor(capability.viewCommands->switchViewYear(y2526, YearChoiceReason::user));
    ASSERT_TRUE(isWriteOk(outcome));
    today = CalendarDay::of(2025, 8, 1);
    EXPECT_EQ(rollover(), std::nullopt);
    // The deciding year is still 24/25, which shows that the later check rewrote nothing.
    EXPECT_EQ(stored(), ActiveYearState::byUser(y2526, y2425));
    EXPECT_EQ(notice(), std::nullopt);
}

// Goes through the three reasons and through years before, at and after the current one.
TEST_F(SchoolYearServicesTest, SwitchStoresTheChoiceWithItsReasonAndGivesTheDayToShow)
{
    struct Case
    {
        QString label;
        YearChoiceReason reason;
        ActiveYearState state;
        CalendarDay anchor;
    };
    // today is 10 Sep 2025: it lies in 25/26 and is returned as it is, while 23/24 and 26/27 give
    // their first days, 1 Aug 2023 and 1 Aug 2026.
    const std::vector<Case> cases{
        {y2526, YearChoiceReason::user, ActiveYearState::byUser(y2526, y2526), today},
        {y2324, YearChoiceReason::user, ActiveYearState::byUser(y2324, y2526), CalendarDay::of(2023, 8, 1)},
        {y2627, YearChoiceReason::automatic, ActiveYearState::byAutomation(y2627, y2526), CalendarDay::of(2026, 8, 1)},
        {y2526, YearChoiceReason::forced, ActiveYearState::forced(y2526), today},
    };
    for (const Case& c : cases) {
        const auto outcome = test::waitFor(capability.viewCommands->switchViewYear(c.label, c.reason));
        ASSERT_TRUE(isWriteOk(outcome)) << c.label.toStdString();
        // The anchor comes back in the outcome only; the stored choice holds no day.
        EXPECT_EQ(std::get<WriteOk<CalendarDay>>(outcome).value, c.anchor);
        EXPECT_EQ(stored(), c.state);
    }
}

// A text that is no school-year label must not replace the stored choice.
TEST_F(SchoolYearServicesTest, SwitchingToANonLabelFailsAndChangesNothing)
{
    // Starts with an empty store, so a failed switch must not create the key; the second half
    // repeats it with a choice already stored.
    const auto first =
        test::waitFor(capability.viewCommands->switchViewYear(QStringLiteral("2025"), YearChoiceReason::user));
    ASSERT_TRUE(std::holds_alternative<WriteFailure>(first));
    EXPECT_FALSE(prefs->values.contains(SchoolYearViewService::activeYearKey));

    store(ActiveYearState::byUser(y2425, y2526));
    const auto second =
        test::waitFor(capability.viewCommands->switchViewYear(QStringLiteral("2025"), YearChoiceReason::user));
    ASSERT_TRUE(std::holds_alternative<WriteFailure>(second));
    try {
        std::get<WriteFailure>(second).rethrow();
    } catch (const ArgumentError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Kein Schuljahr-Label (NN/NN)"));
    }
    EXPECT_EQ(stored(), ActiveYearState::byUser(y2425, y2526));
}

TEST_F(SchoolYearServicesTest, ASecondSwitchToTheSameYearIsBusyAndTheRolloverSharesItsKeyWithTheAcknowledgement)
{
    // Closed before the first command, so the switches and the rollover stop in readConfigSet
    // while their keys are still taken.
    years->hold.close();
    auto first = capability.viewCommands->switchViewYear(y2425, YearChoiceReason::user);
    // Runs beside the first switch, as its label gives another key.
    auto other = capability.viewCommands->switchViewYear(y2324, YearChoiceReason::user);
    // This can be awaited while the hold is closed, because a busy command returns without
    // reaching the repository.
    EXPECT_TRUE(std::holds_alternative<WriteBusy>(
        test::waitFor(capability.viewCommands->switchViewYear(y2425, YearChoiceReason::user))));
    auto rolling = capability.viewCommands->rolloverIfDue();
    EXPECT_TRUE(std::holds_alternative<WriteBusy>(test::waitFor(capability.viewCommands->acknowledgeRollover(y2526))));
    // Has to come before the waits below, which could not finish while the reads are held.
    years->hold.open();
    EXPECT_TRUE(isWriteOk(test::waitFor(std::move(first))));
    EXPECT_TRUE(isWriteOk(test::waitFor(std::move(other))));
    EXPECT_TRUE(isWriteOk(test::waitFor(std::move(rolling))));
}

// fits says both whether the save succeeds and whether a row is stored.
struct BoundsCase
{
    CalendarDay first;
    CalendarDay last;
    bool fits;
};

// 24/25: the first day from 1 Feb 2024 to 31 Jan 2025, the last from 1 Feb 2025 to 31 Jan 2026.
TEST_F(SchoolYearServicesTest, SaveBoundsKeepsTheDayWindowsOfTheLabel)
{
    const auto day = [](int y, int m, int d) { return CalendarDay::of(y, m, d); };
    // The dates lie on the edges of the two windows: 31 Jan 2025 is the latest first day and 1 Feb
    // 2025 the earliest last day, and one day further is refused in each case.
    const std::vector<BoundsCase> cases{
        {day(2024, 2, 1), day(2025, 7, 31), true},   {day(2025, 1, 31), day(2025, 7, 31), true},
        {day(2024, 1, 31), day(2025, 7, 31), false}, {day(2025, 2, 1), day(2025, 7, 31), false},
        {day(2024, 8, 1), day(2025, 2, 1), true},    {day(2024, 8, 1), day(2026, 1, 31), true},
        {day(2024, 8, 1), day(2025, 1, 31), false},  {day(2024, 8, 1), day(2026, 2, 1), false},
    };
    for (const BoundsCase& c : cases) {
        SCOPED_TRACE(c.first.toIso().toStdString() + " .. " + c.last.toIso().toStdString());
        years->rows.clear();
        // The end of the first half-year stays fixed, so the result depends on the first and last
        // day alone.
        const SchoolYearConfig config{DaySpan(c.first, c.last), day(2025, 1, 31)};
        const WriteOutcome<> outcome = test::waitFor(capability.boundsCommands->saveBounds(y2425, config));
        EXPECT_EQ(isWriteOk(outcome), c.fits);
        // Checks the store as well as the outcome, since a refused save must not leave a row.
        EXPECT_EQ(years->rows.contains(y2425), c.fits);
        if (!c.fits) {
            EXPECT_EQ(
                errorOf(outcome),
                QStringLiteral("Grenzen passen nicht zu 24/25: Beginn gehört ins Schuljahr, Ende ins Folgejahr."));
        }
    }
}

// The country decides the default bounds, and these in turn decide which label a date belongs to.
TEST_F(SchoolYearServicesTest, TheConfigSetUsesTheRegionsCountryAndDropsBoundsThatDoNotFit)
{
    settings->country = QStringLiteral("AT");
    // The span belongs to 26/27 but is stored under 24/25, so it cannot fit.
    const SchoolYearConfig misplaced{DaySpan(CalendarDay::of(2026, 8, 1), CalendarDay::of(2027, 7, 31)),
                                     CalendarDay::of(2027, 1, 31)};
    years->rows.insert(y2425, misplaced);
    const SchoolYearConfigSet set = test::waitFor(capability.boundsQueries->readConfigSet());
    EXPECT_EQ(set.country(), QStringLiteral("AT"));
    EXPECT_TRUE(set.rejected().contains(y2425));
    // The rejected row gives way to the Austrian default, which starts on 1 September instead of 1
    // August.
    EXPECT_EQ(set.of(y2425).config.span.start(), CalendarDay::of(2024, 9, 1));
    // The raw query still returns the misplaced row, so validation did not delete it.
    EXPECT_EQ(test::waitFor(capability.boundsQueries->readStoredBounds()),
              (QMap<QString, SchoolYearConfig>{{y2425, misplaced}}));

    // In Austria 15 August 2025 still belongs to 24/25: a choice made in 24/25 stays.
    today = CalendarDay::of(2025, 8, 15);
    // With 24/25 current, decidedFor equals the current label. Under the default bounds used in
    // the tests above, the same date would fall in 25/26 and the choice would move on.
    store(ActiveYearState::byUser(y2324, y2425));
    EXPECT_EQ(rollover(), std::nullopt);
}

}  // namespace
}  // namespace sorvantik
