/*
 * Tests the development logger by naming its template argument, so the checks hold whatever the
 * build type. Tests that log hold a LogCapture, whose lines and recorded reports they compare with
 * what was logged. The reports are read right after the call, so the tests rely on the handover
 * reaching the reporter without an event loop.
 */
#include "packages/core/app_error.h"
#include "packages/observability/app_logger.h"
#include "packages/observability/tests/recording_reporter.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace sorvantik {
namespace {

using test::LogCapture;
using Logger = BasicAppLogger<LogBuild::development>;

// An exception_ptr can only be examined by rethrowing it. The catch by NamedReport matches a
// ConditionReport through its public base; any other error gives an empty string.
QString nameOf(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const NamedReport& report) {
        return report.reportName();
    } catch (...) {
        return {};
    }
}

TEST(AppLoggerTest, DevelopmentBuildWritesAreaAndMessage)
{
    LogCapture capture;
    Logger::debug(QStringLiteral("Start"), LogArea::bootstrap);
    Logger::warn(QStringLiteral("Ferien fehlen"), LogArea::holidays, std::make_exception_ptr(std::runtime_error("x")));
    Logger::error(QStringLiteral("Export scheiterte"), LogArea::exportArea,
                  std::make_exception_ptr(StateError(QStringLiteral("kaputt"))));
    // The leading letter shows the severity and is not part of logLine's text, which starts at the
    // bracket.
    EXPECT_EQ(LogCapture::lines(),
              (QList<QString>{QStringLiteral("D [bootstrap] Start"), QStringLiteral("W [holidays] Ferien fehlen"),
                              QStringLiteral("E [export] Export scheiterte")}));
    // Only errors are reported, and the message never reaches the reporter.
    ASSERT_EQ(capture.reporter->reports.size(), 1u);
    EXPECT_EQ(capture.reporter->reports[0].area, LogArea::exportArea);
    EXPECT_FALSE(capture.reporter->reports[0].diagnostic.has_value());
}

TEST(AppLoggerTest, ErrorReportsTheErrorsOwnStackOrTheCallersOrTheGivenOne)
{
    LogCapture capture;
    const StateError carried(QStringLiteral("mit Stapel"));
    Logger::error(QStringLiteral("a"), LogArea::db, std::make_exception_ptr(carried));
    Logger::error(QStringLiteral("b"), LogArea::db, std::make_exception_ptr(std::runtime_error("ohne")));
    const StackTrace given = StackTrace::current();
    // This error carries a stack of its own, so the call shows that a given stack takes
    // precedence.
    Logger::error(QStringLiteral("c"), LogArea::db, std::make_exception_ptr(carried), given,
                  Diagnostic::seal(QStringLiteral("grades")));

    const auto& reports = capture.reporter->reports;
    ASSERT_EQ(reports.size(), 3u);
    // make_exception_ptr works on a copy of carried, so the equality also needs the copy to keep
    // the original's stack.
    EXPECT_EQ(reports[0].stack, carried.stackTrace());
    // A runtime_error carries no stack, so the logger has to take one itself; it must be neither
    // empty nor left over from the first call.
    EXPECT_FALSE(reports[1].stack.isEmpty());
    EXPECT_NE(reports[1].stack, carried.stackTrace());
    EXPECT_EQ(reports[2].stack, given);
    EXPECT_EQ(reports[2].diagnostic, Diagnostic::seal(QStringLiteral("grades")));
    // The error must arrive with its original type and text, not wrapped in another exception.
    try {
        std::rethrow_exception(reports[1].error);
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "ohne");
    }
}

TEST(AppLoggerTest, ConditionIsReportedUnderFamilyAndNameWithoutMessage)
{
    LogCapture capture;
    Logger::condition(Condition(QStringLiteral("SyncCondition"), QStringLiteral("unknownTable")),
                      QStringLiteral("Tabelle unbekannt"), LogArea::sync,
                      Diagnostic::syncImport(QStringLiteral("grades"), QStringLiteral("upsert")));
    // The message appears in the line only; the report checked below is known by the condition's
    // name.
    EXPECT_EQ(LogCapture::lines(), QList<QString>{QStringLiteral("E [sync] Tabelle unbekannt")});
    ASSERT_EQ(capture.reporter->reports.size(), 1u);
    const auto& report = capture.reporter->reports[0];
    EXPECT_EQ(nameOf(report.error), QStringLiteral("SyncCondition.unknownTable"));
    EXPECT_EQ(report.area, LogArea::sync);
    EXPECT_FALSE(report.stack.isEmpty());
    EXPECT_EQ(report.diagnostic->name, QStringLiteral("sync_import"));
    try {
        std::rethrow_exception(report.error);
    } catch (const ConditionReport& e) {
        EXPECT_EQ(e.toString(), QStringLiteral("SyncCondition.unknownTable"));
        EXPECT_EQ(e.event().family(), QStringLiteral("SyncCondition"));
    }
}

TEST(AppLoggerTest, ReportsBeforeAReporterIsInstalledGoNowhere)
{
    // Sets the default explicitly, so the result does not depend on a reporter left by an earlier
    // test.
    AppObservability::setReporter(nullptr);
    EXPECT_NO_THROW(
        Logger::error(QStringLiteral("früh"), LogArea::bootstrap, std::make_exception_ptr(std::runtime_error("x"))));
    LogCapture capture;  // installed afterwards: it has seen nothing
    EXPECT_TRUE(capture.reporter->reports.empty());
}

// Covers names with an inner capital, and exportArea, whose text drops the suffix.
TEST(AppLoggerTest, AreaNamesAndTextForm)
{
    EXPECT_EQ(logAreaName(LogArea::schoolYear), QStringLiteral("schoolYear"));
    EXPECT_EQ(logAreaName(LogArea::exportArea), QStringLiteral("export"));
    EXPECT_EQ(logAreaName(LogArea::screenProtection), QStringLiteral("screenProtection"));
    EXPECT_EQ(toString(LogArea::weblogin), QStringLiteral("LogArea.weblogin"));
    EXPECT_EQ(logLine(LogArea::db, QStringLiteral("offen")), QStringLiteral("[db] offen"));
}

}  // namespace
}  // namespace sorvantik
