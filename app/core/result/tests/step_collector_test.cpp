/*
 * Checks that a StepCollector goes on after a failed step, joins the failures in the order they
 * happened and logs them. Each step is a lambda returning a task, and test::waitFor runs it to its
 * end before the next one starts. The first test also installs a reporter to see what was logged.
 */
#include "app/core/result/step_collector.h"
#include "packages/observability/app_observability.h"
#include "tests/support/wait_for.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace sorvantik {
namespace {

// Keeps each reported error with its area, so the first test can check that run() logged the
// failure under the collector's own area.
class RecordingReporter final : public ErrorReporter
{
public:
    QCoro::Task<void> reportError(std::exception_ptr error, StackTrace, LogArea area,
                                  std::optional<Diagnostic>) override
    {
        reports.push_back({error, area});
        co_return;
    }
    std::vector<std::pair<std::exception_ptr, LogArea>> reports;
};

QCoro::Task<void> succeed()
{
    co_return;
}

TEST(StepCollectorTest, RunsEveryStepAndCollectsTheFailures)
{
    auto reporter = std::make_shared<RecordingReporter>();
    AppObservability::setReporter(reporter);
    StepCollector collector(QStringLiteral("Abmelden"), LogArea::auth);
    std::vector<QString> ran;
    test::waitFor(collector.run(QStringLiteral("Ausliefer-Dateien"), [&]() -> QCoro::Task<void> {
        ran.push_back(QStringLiteral("Ausliefer-Dateien"));
        throw StateError(QStringLiteral("Ordner gesperrt"));
        // Never reached, but the keyword makes the lambda a coroutine: the throw is stored in the
        // task and surfaces at the co_await in run().
        co_return;
    }));
    test::waitFor(collector.run(QStringLiteral("Schlüssel"), [&]() -> QCoro::Task<void> {
        ran.push_back(QStringLiteral("Schlüssel"));
        return succeed();
    }));
    // The reporter is shared by the whole process, so it is removed before the assertions, where a
    // failing ASSERT would leave the test early.
    AppObservability::setReporter(nullptr);

    EXPECT_EQ(ran.size(), 2u);
    const auto failure = collector.failure();
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->message(), QStringLiteral("Abmelden unvollständig – Ausliefer-Dateien: Ordner gesperrt"));
    EXPECT_THROW(collector.throwIfIncomplete(), StateError);
    // Two steps ran but one failed, so exactly one report is expected.
    ASSERT_EQ(reporter->reports.size(), 1u);
    EXPECT_EQ(reporter->reports.front().second, LogArea::auth);
}

TEST(StepCollectorTest, AllStepsSucceededAndAThrowingActionCounts)
{
    StepCollector collector(QStringLiteral("Abmelden"), LogArea::auth);
    test::waitFor(collector.run(QStringLiteral("a"), [] { return succeed(); }));
    EXPECT_FALSE(collector.failure().has_value());
    EXPECT_NO_THROW(collector.throwIfIncomplete());

    // An action that throws before it returns its task is a failed step too.
    test::waitFor(
        collector.run(QStringLiteral("b"), []() -> QCoro::Task<void> { throw StateError(QStringLiteral("sofort")); }));
    test::waitFor(collector.run(QStringLiteral("c"), []() -> QCoro::Task<void> {
        throw StateError(QStringLiteral("später"));
        co_return;
    }));
    EXPECT_EQ(collector.failure()->message(), QStringLiteral("Abmelden unvollständig – b: sofort; c: später"));
}

}  // namespace
}  // namespace sorvantik
