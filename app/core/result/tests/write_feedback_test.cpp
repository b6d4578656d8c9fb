/*
 * Exercises the helpers around a screen's writes: the SerialWrites queue, the busy states of
 * SingleDoor and BusyGuard, and the toast and answer for each WriteOutcome. The writes are
 * coroutines that usually pause in tick(), which leaves room for a second call, a closing screen
 * or a removed page while they are pending. The feedback tests share the ToastController
 * singleton, so they show a toast of their own first and compare serials to prove that no new one
 * appeared.
 */
#include "app/core/result/busy_guard.h"
#include "app/core/result/serial_writes.h"
#include "app/core/result/write_outcome_feedback.h"
#include "tests/support/wait_for.h"

#include <QCoroTimer>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace sorvantik {
namespace {

using namespace std::chrono_literals;

// Without a real suspension a QCoro task would run to its end inside the call that starts it, and
// nothing could happen while the write is pending.
QCoro::Task<void> tick()
{
    co_await QCoro::sleepFor(5ms);
}

TEST(SerialWritesTest, WritesRunInTurnAndAFailureReachesOnlyItsCaller)
{
    SerialWrites writes;
    QStringList journal;
    const auto write = [&](QString name, bool fails) {
        // name and fails are captured by value because a queued write starts after write() has
        // returned. The captures stay valid across the co_await, since SerialWrites::run keeps the
        // std::function in its coroutine frame.
        return [&journal, name, fails]() -> QCoro::Task<int> {
            journal.append(name + QStringLiteral(" beginnt"));
            co_await tick();
            journal.append(name + QStringLiteral(" endet"));
            if (fails) {
                throw std::runtime_error("kaputt");
            }
            co_return int(name.size());
        };
    };
    const auto wanted = [] { return true; };
    // Starts at once, as the queue has no earlier step; the other two suspend until the step
    // before them has finished.
    auto first = writes.enqueue<int>(write(QStringLiteral("eins"), false), wanted);
    auto second = writes.enqueue<int>(write(QStringLiteral("zwei"), true), wanted);
    auto third = writes.enqueue<int>(write(QStringLiteral("drei"), false), wanted);
    // Awaiting the last write first is enough to run all three, because it cannot start before the
    // others have ended. The value 4 is the length of the name.
    EXPECT_EQ(test::waitFor(std::move(third)), 4);
    EXPECT_EQ(test::waitFor(std::move(first)), 4);
    // The exception stayed in the second task until its own caller asked; the third write ran
    // regardless.
    EXPECT_THROW(test::waitFor(std::move(second)), std::runtime_error);
    EXPECT_EQ(journal,
              (QStringList{"eins beginnt", "eins endet", "zwei beginnt", "zwei endet", "drei beginnt", "drei endet"}));
}

TEST(SerialWritesTest, AWriteReachedAfterTheScreenClosedNeverRuns)
{
    SerialWrites writes;
    bool open = true;
    int runs = 0;
    auto first = writes.enqueue<int>(
        [&]() -> QCoro::Task<int> {
            ++runs;
            co_await tick();
            open = false;  // the screen closes while the first write runs
            co_return 1;
        },
        [&] { return open; });
    // Queued while open is still true. stillWanted is asked only once the first write has ended,
    // when open is false, so this write is never called and its result is none.
    auto second = writes.enqueue<int>(
        [&]() -> QCoro::Task<int> {
            ++runs;
            co_return 2;
        },
        [&] { return open; });
    EXPECT_EQ(test::waitFor(std::move(second)), std::nullopt);
    // Closing the screen does not take back a write that is already running.
    EXPECT_EQ(test::waitFor(std::move(first)), 1);
    EXPECT_EQ(runs, 1);
}

TEST(SingleDoorTest, ASecondCallWhileBusyIsDroppedAndLaterOnesRunAgain)
{
    QObject screen;
    int changes = 0;
    SingleDoor door(&screen, [&] { ++changes; });
    int runs = 0;
    const auto action = [&]() -> QCoro::Task<void> {
        ++runs;
        co_await tick();
    };
    // Kept in a variable and not awaited yet, so the action is still paused in tick() when the
    // second call arrives.
    auto first = door.once(action);
    EXPECT_TRUE(door.doorBusy());
    auto second = door.once(action);
    // The dropped call must still complete its task, or this wait would not return normally.
    test::waitFor(std::move(second));
    EXPECT_EQ(runs, 1);
    test::waitFor(std::move(first));
    EXPECT_FALSE(door.doorBusy());
    test::waitFor(door.once(action));
    EXPECT_EQ(runs, 2);
    // Two runs that each turn busy on and off make 2 * 2 = 4 changes, so the dropped call caused
    // none.
    EXPECT_EQ(changes, 4);
}

TEST(BusyGuardTest, BusyWhileTheWriteRunsAlsoWhenItThrows)
{
    QObject screen;
    BusyGuard guard(&screen, {});
    bool busyInside = false;
    auto ok = guard.guard<void>([&]() -> QCoro::Task<WriteOutcome<>> {
        // Read from inside the write, which proves that busy is set before the write starts and
        // not only while it is suspended.
        busyInside = guard.busy();
        co_await tick();
        co_return WriteOk<>{};
    });
    EXPECT_TRUE(isWriteOk(test::waitFor(std::move(ok))));
    EXPECT_TRUE(busyInside);
    EXPECT_FALSE(guard.busy());
    auto failing = guard.guard<void>([&]() -> QCoro::Task<WriteOutcome<>> {
        co_await tick();
        throw std::runtime_error("kaputt");
    });
    // The exception must reach the caller, and busy must be cleared all the same.
    EXPECT_THROW(test::waitFor(std::move(failing)), std::runtime_error);
    EXPECT_FALSE(guard.busy());
}

TEST(WriteFeedbackTest, EachOutcomeGetsItsToastAndAnswer)
{
    struct Case
    {
        const char* name;
        WriteOutcome<> outcome;
        bool result;
        // None means that the toast shown before the call must stay in place.
        std::optional<ToastKind> toast;
        QString text;
    };
    const Case cases[] = {
        {"ok", WriteOk<>{}, true, std::nullopt, {}},
        {"busy", WriteBusy{}, false, std::nullopt, {}},
        {"read-only", WriteReadonly{}, false, ToastKind::info, readonlyWriteNotice},
        {"failure", WriteFailure{}, false, ToastKind::error, QStringLiteral("Objekt konnte nicht gedreht werden.")},
    };
    ToastController& toasts = ToastController::instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Guarantees that there is a current toast, so its serial can be read below and an
        // unchanged serial shows that the outcome raised no toast.
        toasts.show(ToastKind::success, QStringLiteral("vorher"));
        const int before = toasts.current()->serial;
        int oks = 0;
        QObject screen;
        EXPECT_EQ(handleWriteOutcome(&screen, c.outcome, QStringLiteral("Objekt konnte nicht gedreht werden."),
                                     [&] { ++oks; }),
                  c.result);
        // onOk runs exactly once for a write that took effect and not at all for the other
        // outcomes.
        EXPECT_EQ(oks, c.result ? 1 : 0);
        if (c.toast) {
            EXPECT_EQ(toasts.current()->kind, *c.toast);
            EXPECT_EQ(toasts.current()->message, c.text);
            // The read-only notice leads to the account page; a failure has no action.
            ASSERT_EQ(toasts.current()->action.has_value(), c.toast == ToastKind::info);
            if (toasts.current()->action) {
                EXPECT_EQ(toasts.current()->action->label, QStringLiteral("Zum Konto"));
            }
        } else {
            EXPECT_EQ(toasts.current()->serial, before);
        }
    }
    // Called without a message, so the default text applies.
    EXPECT_EQ(writeOutcomeFeedback<void>(WriteFailure{}), QStringLiteral("Speichern fehlgeschlagen."));
}

TEST(WriteFeedbackTest, BindOutcomeAfterTheScreenClosedShowsNothing)
{
    ToastController& toasts = ToastController::instance();
    toasts.show(ToastKind::success, QStringLiteral("vorher"));
    const int before = toasts.current()->serial;
    // The outcome is a by-value parameter and therefore lives in the coroutine frame until the
    // task resumes.
    const auto later = [](WriteOutcome<> outcome) -> QCoro::Task<WriteOutcome<>> {
        co_await tick();
        co_return outcome;
    };
    for (const auto& [outcome, expected] :
         {std::pair<WriteOutcome<>, bool>{WriteOk<>{}, true}, std::pair<WriteOutcome<>, bool>{WriteFailure{}, false}}) {
        auto screen = std::make_unique<QObject>();
        auto bound = bindOutcome<void>(screen.get(), later(outcome), QStringLiteral("Fehler"));
        // The task is still pending here. bindOutcome holds the screen through a QPointer, which
        // is null from now on, so only the answer is left: true for ok, false for the failure.
        screen.reset();
        EXPECT_EQ(test::waitFor(std::move(bound)), expected);
    }
    EXPECT_EQ(toasts.current()->serial, before);

    // The counterpart: with a living context the same failure does show its toast.
    QObject open;
    EXPECT_FALSE(test::waitFor(bindOutcome<void>(&open, later(WriteFailure{}), QStringLiteral("Fehler"))));
    EXPECT_EQ(toasts.current()->message, QStringLiteral("Fehler"));
}

// A view-model whose page was taken out of its window while the write ran: the view-model
// still lives, but its page is no longer mounted, so no feedback.
TEST(WriteFeedbackTest, BindOutcomeChecksThatThePageOfItsViewModelIsStillMounted)
{
    ToastController& toasts = ToastController::instance();
    const auto later = [](WriteOutcome<> outcome) -> QCoro::Task<WriteOutcome<>> {
        co_await tick();
        co_return outcome;
    };
    QQuickWindow window;
    for (const bool pageLeaves : {true, false}) {
        toasts.show(ToastKind::success, QStringLiteral("vorher"));
        const int before = toasts.current()->serial;
        auto* page = new QQuickItem(window.contentItem());
        // The page owns the view-model, so deleting the page at the end of the pass destroys both.
        auto* viewModel = new QObject(page);
        auto bound = bindOutcome<void>(viewModel, later(WriteFailure{}), QStringLiteral("Nicht gespeichert."));
        if (pageLeaves) {
            // Takes the page out of the visual scene only. The page and its view-model stay alive,
            // so the QPointer in bindOutcome is still set and isMounted has to make the
            // difference.
            page->setParentItem(nullptr);
        }
        EXPECT_FALSE(test::waitFor(std::move(bound)));
        if (pageLeaves) {
            EXPECT_EQ(toasts.current()->serial, before);
        } else {
            EXPECT_EQ(toasts.current()->message, QStringLiteral("Nicht gespeichert."));
        }
        // Deleted only after the task has ended, so the view-model is still there when bindOutcome
        // resumes.
        delete page;
    }
}

}  // namespace
}  // namespace sorvantik
