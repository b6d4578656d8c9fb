// Built with NDEBUG (see CMakeLists.txt): AppLogger here is what a release build uses.
#include "packages/observability/app_logger.h"
#include "packages/observability/tests/recording_reporter.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <type_traits>

namespace sorvantik {
namespace {

using test::LogCapture;

// Stops the build when NDEBUG is not set, because AppLogger would then be the development logger
// and the test below would check the wrong one.
static_assert(std::is_same_v<AppLogger, BasicAppLogger<LogBuild::release>>);

TEST(AppLoggerReleaseTest, WritesNoLineButStillReportsErrorsAndConditions)
{
    // Created before the first call, so that its reporter is there to receive the reports.
    LogCapture capture;
    AppLogger::debug(QStringLiteral("Start"), LogArea::bootstrap);
    AppLogger::warn(QStringLiteral("Achtung"), LogArea::sync, std::make_exception_ptr(std::runtime_error("x")));
    AppLogger::error(QStringLiteral("Fehler"), LogArea::backup, std::make_exception_ptr(std::runtime_error("y")));
    AppLogger::condition(Condition(QStringLiteral("AuthCondition"), QStringLiteral("deviceMarkNotDurable")),
                         QStringLiteral("Marke"), LogArea::auth);
    EXPECT_TRUE(LogCapture::lines().isEmpty());
    // Four calls, two reports: debug and warn add none, even though warn is given an error. The
    // assertion ends the test here on a wrong count, because the lines below index both entries.
    ASSERT_EQ(capture.reporter->reports.size(), 2u);
    EXPECT_EQ(capture.reporter->reports[0].area, LogArea::backup);
    EXPECT_EQ(capture.reporter->reports[1].area, LogArea::auth);
}

}  // namespace
}  // namespace sorvantik
