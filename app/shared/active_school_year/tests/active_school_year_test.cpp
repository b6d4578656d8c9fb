/*
 * Checks the year switch and the holiday loading against scripted command ports, recording each
 * toast as "kind:message" and counting the holiday warnings in the captured log. The fixture
 * overrides the providers with its two scripts, and a test sets their outcomes before it calls the
 * function under test. Pause holds a switch in mid-air, so that a screen can be destroyed while
 * the switch is still waiting.
 */
#include "app/shared/active_school_year/active_school_year.h"

#include "app/core/presentation/toast/toast_controller.h"
#include "app/core/providers/neighbour_providers.h"
#include "app/core/result/write_outcome_feedback.h"
#include "app/core/school_year/providers.h"
#include "packages/core/app_error.h"
#include "packages/observability/tests/recording_reporter.h"
#include "tests/support/wait_for.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <coroutine>

namespace sorvantik {
namespace {

const QString y2526 = QStringLiteral("25/26");

// Holds an awaiting switch until the test releases it.
class Pause
{
public:
    // Starts out open: co_await then goes on without suspending, so tests that never call close()
    // are not held.
    bool await_ready() const noexcept { return !m_state->closed; }
    // Keeps one handle only; a second coroutine waiting on the same state would overwrite the
    // first.
    void await_suspend(std::coroutine_handle<> handle) const noexcept { m_state->waiting = handle; }
    void await_resume() const noexcept {}
    void close() const { m_state->closed = true; }
    void release() const
    {
        m_state->closed = false;
        // The slot is emptied before resuming, so the resumed coroutine may wait again without its
        // new handle being lost. With nobody waiting, release() only reopens the pause.
        if (auto handle = std::exchange(m_state->waiting, {})) {
            handle.resume();
        }
    }

private:
    struct State
    {
        bool closed = false;
        std::coroutine_handle<> waiting;
    };
    // Copies of a Pause share this state, so releasing the fixture's object wakes a coroutine that
    // waits on its own copy.
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

class ScriptedViewCommands final : public ISchoolYearViewCommands
{
public:
    WriteOutcome<CalendarDay> next = WriteOk<CalendarDay>{CalendarDay::of(2025, 9, 1)};
    QStringList switched;
    Pause pause;

    QCoro::Task<WriteOutcome<CalendarDay>> switchViewYear(QString label, YearChoiceReason) override
    {
        switched.append(label);
        // The coroutine frame holds its own copy, which keeps the shared state alive while it is
        // suspended.
        const Pause held = pause;
        co_await held;
        // Read after the pause, so the answer is whatever next holds at the time of release.
        co_return next;
    }
    QCoro::Task<WriteOutcome<std::optional<QString>>> rolloverIfDue() override
    {
        co_return WriteOk<std::optional<QString>>{std::nullopt};
    }
    QCoro::Task<WriteOutcome<>> acknowledgeRollover(QString) override { co_return WriteOk<>{}; }
};

// Answers as the test scripts it, after calling onSyncStart when a download "starts".
class ScriptedHolidays final : public IHolidayCommands
{
public:
    bool downloads = false;
    WriteOutcome<bool> outcome = WriteOk<bool>{false};
    // Runs between the start callback and the answer; a test uses it to destroy the screen in that
    // gap.
    std::function<void()> duringDownload;
    QStringList asked;

    QCoro::Task<WriteOutcome<bool>> ensureHolidaysFor(QString label, std::function<void()> onSyncStart) override
    {
        asked.append(label);
        if (downloads) {
            onSyncStart();
            if (duringDownload) {
                duringDownload();
            }
        }
        co_return outcome;
    }
};

WriteFailure failure()
{
    return WriteFailure{std::make_exception_ptr(StateError(QStringLiteral("Server antwortet nicht"))), StackTrace()};
}

class ActiveSchoolYearTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The controller is a singleton that outlives the fixture, and the lambda captures this
        // without a context object, so TearDown has to disconnect by hand.
        m_connection = QObject::connect(&ToastController::instance(), &ToastController::currentAssigned, [this] {
            // An assignment that leaves no current toast is not recorded.
            if (const auto& current = ToastController::instance().current()) {
                toasts.append(QStringLiteral("%1:%2").arg(int(current->kind)).arg(current->message));
            }
        });
    }
    void TearDown() override
    {
        QObject::disconnect(m_connection);
        // Comes after the disconnect, so clearing the shared controller for the next test no
        // longer reaches the toasts list.
        ToastController::instance().dismiss();
    }

    Container makeContainer(bool withHolidays)
    {
        std::vector<Override> overrides{schoolYearViewCommandsProvider.overrideWithValue(commands)};
        // Without this override, reading the holiday provider is expected to fail, which is the
        // case of an unreachable service.
        if (withHolidays) {
            overrides.push_back(holidayCommandsProvider.overrideWithValue(holidays));
        }
        return Container(std::move(overrides));
    }
    QStringList warnings() const
    {
        QStringList lines;
        for (const QString& line : test::LogCapture::lines()) {
            // Keeps warnings of the holidays area only, so other log lines do not disturb the
            // counts.
            if (line.startsWith(QStringLiteral("W [holidays]"))) {
                lines.append(line);
            }
        }
        return lines;
    }
    static QString info(const QString& text) { return QStringLiteral("%1:%2").arg(int(ToastKind::info)).arg(text); }
    static QString success(const QString& text)
    {
        return QStringLiteral("%1:%2").arg(int(ToastKind::success)).arg(text);
    }
    static QString error(const QString& text) { return QStringLiteral("%1:%2").arg(int(ToastKind::error)).arg(text); }

    test::LogCapture capture;
    std::shared_ptr<ScriptedViewCommands> commands = std::make_shared<ScriptedViewCommands>();
    std::shared_ptr<ScriptedHolidays> holidays = std::make_shared<ScriptedHolidays>();
    QStringList toasts;

private:
    QMetaObject::Connection m_connection;
};

const QString starting = QStringLiteral("Erstelle Ferienkalender für 25/26…");
const QString synced = QStringLiteral("Ferien für 25/26 synchronisiert.");
const QString notLoaded = QStringLiteral("Ferien für 25/26 konnten nicht geladen werden.");

TEST_F(ActiveSchoolYearTest, HolidayToastsFollowTheOutcomeAndWhetherADownloadStarted)
{
    struct Case
    {
        const char* name;
        bool downloads;
        WriteOutcome<bool> outcome;
        QStringList toasts;
        int warnings;
    };
    // The rows vary two things: whether onSyncStart was called and what came back. "download
    // failed" returns an ordinary false and logs nothing, while both rows with a WriteFailure log
    // one warning, with or without a toast.
    const std::vector<Case> cases{
        {"already cached", false, WriteOk<bool>{false}, {}, 0},
        {"downloaded", true, WriteOk<bool>{true}, {info(starting), success(synced)}, 0},
        {"download failed", true, WriteOk<bool>{false}, {info(starting), error(notLoaded)}, 0},
        {"failure after the start", true, failure(), {info(starting), error(notLoaded)}, 1},
        {"failure before any download", false, failure(), {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Toasts and log lines pile up over the whole test, so each row starts from empty lists.
        toasts.clear();
        test::LogCapture::lines().clear();
        holidays->downloads = c.downloads;
        holidays->outcome = c.outcome;
        QObject screen;
        Container container = makeContainer(true);
        test::waitFor(ensureHolidaysForYear(&screen, container, y2526));
        EXPECT_EQ(toasts, c.toasts);
        EXPECT_EQ(warnings().size(), c.warnings);
    }
}

TEST_F(ActiveSchoolYearTest, WithoutAHolidayServiceNothingIsShownAndOneWarningIsLogged)
{
    QObject screen;
    Container container = makeContainer(false);
    test::waitFor(ensureHolidaysForYear(&screen, container, y2526));
    EXPECT_TRUE(toasts.isEmpty());
    EXPECT_EQ(warnings().size(), 1);

    // The switch itself still succeeds.
    test::LogCapture::lines().clear();
    EXPECT_TRUE(test::waitFor(switchActiveSchoolYear(&screen, container, y2526, YearChoiceReason::user)));
    // The warning comes from the detached holiday task, which the switch does not wait for, so it
    // is polled for.
    ASSERT_TRUE(test::waitUntil([&] { return warnings().size() == 1; }));
    EXPECT_TRUE(toasts.isEmpty());
}

TEST_F(ActiveSchoolYearTest, AScreenGoneDuringTheDownloadGetsNoResultToast)
{
    auto screen = std::make_unique<QObject>();
    holidays->downloads = true;
    holidays->outcome = WriteOk<bool>{true};
    // The start toast has already been shown at this point. The guarded pointer then turns null,
    // and the successful outcome scripted above must stay without a toast.
    holidays->duringDownload = [&] { screen.reset(); };
    Container container = makeContainer(true);
    test::waitFor(ensureHolidaysForYear(screen.get(), container, y2526));
    EXPECT_EQ(toasts, QStringList{info(starting)});
}

TEST_F(ActiveSchoolYearTest, ASwitchAnswersWhetherItSwitchedAndLoadsHolidaysOnlyAfterSuccess)
{
    struct Case
    {
        const char* name;
        WriteOutcome<CalendarDay> outcome;
        bool switched;
        QStringList toasts;
    };
    // The "ok" row expects no toast because the holiday script still has its default answer, false
    // without a download, which stands for cached holidays. The other three rows must not ask for
    // holidays at all.
    const std::vector<Case> cases{
        {"ok", WriteOk<CalendarDay>{CalendarDay::of(2025, 9, 1)}, true, {}},
        {"failure", failure(), false, {error(QStringLiteral("Schuljahr konnte nicht gewechselt werden."))}},
        {"read-only", WriteReadonly{}, false, {info(readonlyWriteNotice)}},
        {"busy", WriteBusy{}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        toasts.clear();
        holidays->asked.clear();
        commands->next = c.outcome;
        QObject screen;
        Container container = makeContainer(true);
        EXPECT_EQ(test::waitFor(switchActiveSchoolYear(&screen, container, y2526, YearChoiceReason::user)), c.switched);
        if (c.switched) {
            // Loading runs in the background after the switch has answered, so the request is
            // awaited here instead of assumed.
            ASSERT_TRUE(test::waitUntil([&] { return holidays->asked == QStringList{y2526}; }));
        }
        // Gives a wrongly started background task the chance to run before the checks that expect
        // nothing.
        QCoreApplication::processEvents();
        EXPECT_EQ(holidays->asked.isEmpty(), !c.switched);
        EXPECT_EQ(toasts, c.toasts);
    }
}

TEST_F(ActiveSchoolYearTest, AScreenGoneBeforeTheSwitchEndedGetsNoFeedbackAndNoHolidayLoading)
{
    Container container = makeContainer(true);
    // Both outcomes are tried, since success would otherwise load holidays and failure would
    // otherwise show a toast.
    for (const WriteOutcome<CalendarDay>& outcome :
         {WriteOutcome<CalendarDay>(WriteOk<CalendarDay>{CalendarDay::of(2025, 9, 1)}),
          WriteOutcome<CalendarDay>(failure())}) {
        commands->next = outcome;
        auto screen = std::make_unique<QObject>();
        // Must come before the call: the switch starts at once and would run to its end through an
        // open pause.
        commands->pause.close();
        auto switching = switchActiveSchoolYear(screen.get(), container, y2526, YearChoiceReason::user);
        // The switch is now suspended, so the screen disappears exactly between the request and
        // its answer.
        screen.reset();
        commands->pause.release();
        // The return value still tells the truth about the switch, even though nobody is left to
        // see a toast.
        EXPECT_EQ(test::waitFor(std::move(switching)), isWriteOk(outcome));
    }
    QCoreApplication::processEvents();
    // Checked once after the loop: neither list is cleared in between, so this covers both rounds.
    EXPECT_TRUE(holidays->asked.isEmpty());
    EXPECT_TRUE(toasts.isEmpty());
}

}  // namespace
}  // namespace sorvantik
