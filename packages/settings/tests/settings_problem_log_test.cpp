#include "packages/settings/settings_problem_log.h"

#include "packages/core/app_error.h"
#include "packages/observability/tests/recording_reporter.h"

#include <gtest/gtest.h>

using namespace sorvantik;

TEST(SettingsProblemLogTest, LogsAnUnreadableSettingAsAWarning)
{
    test::LogCapture capture;
    reportSettingsProblem(QStringLiteral("country"), nullptr);  // no hook yet: nothing
    wireSettingsProblemLog();
    reportSettingsProblem(QStringLiteral("theme_color"),
                          std::make_exception_ptr(FormatException(QStringLiteral("Kein ARGB-Hex"))));
    setSettingsProblemHook({});

    ASSERT_EQ(test::LogCapture::lines().size(), 1);
    EXPECT_EQ(test::LogCapture::lines()[0],
              QStringLiteral("W [settings] Setting \"theme_color\" ist gespeichert, aber nicht lesbar – es gilt der "
                             "Standard. Der nächste Schreibvorgang heilt die Zeile."));
    EXPECT_TRUE(capture.reporter->reports.empty());  // a warning is not reported
}
