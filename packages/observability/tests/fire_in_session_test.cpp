/*
 * Checks what becomes of a task that is started with fireInSession and not awaited: a failure is
 * reported while the session predicate returns true, shrinks to a debug line once it returns
 * false, and success leaves no trace. Each test builds its LogCapture first, starts a task that
 * ends after 5 ms and calls settle() before it compares lines and reports.
 */
#include "packages/core/app_error.h"
#include "packages/observability/app_logger.h"
#include "packages/observability/fire_in_session.h"
#include "packages/observability/tests/recording_reporter.h"
#include "tests/support/wait_for.h"

#include <QCoroTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <type_traits>

namespace sorvantik {
namespace {

using namespace std::chrono_literals;
using test::LogCapture;

// Log lines exist only in development builds; the reports are the same in both.
QList<QString> linesOfThisBuild(const QString& line)
{
    // In other builds the expected list is empty, so the same comparison then proves that no line
    // was written.
    if constexpr (std::is_same_v<AppLogger, BasicAppLogger<LogBuild::development>>) {
        return {line};
    }
    return {};
}

QCoro::Task<int> failLater()
{
    // The wait lets fireInSession return before the failure arrives, so a test can still change
    // the session state in between.
    co_await QCoro::sleepFor(5ms);
    throw StateError(QStringLiteral("weg"));
}

QCoro::Task<void> succeedLater()
{
    co_await QCoro::sleepFor(5ms);
}

void settle()
{
    test::waitFor([]() -> QCoro::Task<void> { co_await QCoro::sleepFor(30ms); }());
}

TEST(FireInSessionTest, FailureWhileTheSessionLivesIsReported)
{
    LogCapture capture;
    fireInSession(
        failLater(), LogArea::holidays, [] { return true; }, QStringLiteral("Ferien-Abdeckung"));
    EXPECT_TRUE(capture.reporter->reports.empty());  // returned at once
    settle();
    EXPECT_EQ(LogCapture::lines(), linesOfThisBuild(QStringLiteral("E [holidays] Ferien-Abdeckung fehlgeschlagen")));
    // A wrong count stops the test here, so reports[0] below never reads from an empty vector.
    ASSERT_EQ(capture.reporter->reports.size(), 1u);
    EXPECT_EQ(capture.reporter->reports[0].area, LogArea::holidays);
}

TEST(FireInSessionTest, FailureAfterTheSessionEndedIsOnlyADebugLine)
{
    LogCapture capture;
    bool alive = true;
    fireInSession(
        failLater(), LogArea::sync, [&] { return alive; }, QStringLiteral("Quarantäne-Wiedereinstieg"));
    alive = false;
    settle();
    EXPECT_EQ(LogCapture::lines(),
              linesOfThisBuild(QStringLiteral("D [sync] Quarantäne-Wiedereinstieg endet mit der Sitzung")));
    EXPECT_TRUE(capture.reporter->reports.empty());
}

TEST(FireInSessionTest, SuccessHasNoEffect)
{
    LogCapture capture;
    fireInSession(
        succeedLater(), LogArea::sync, [] { return true; }, QStringLiteral("Abgleich"));
    settle();
    EXPECT_TRUE(LogCapture::lines().isEmpty());
    EXPECT_TRUE(capture.reporter->reports.empty());
}

}  // namespace
}  // namespace sorvantik
