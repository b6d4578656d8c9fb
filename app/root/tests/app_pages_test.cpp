#include "app/core/presentation/work_areas.h"
#include "app/core/router/router.h"
#include "app/core/router/tests/fake_frame_scheduler.h"
#include "app/root/app_pages.h"

#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

TEST(AppPagesTest, EveryWorkAreaHasItsPageSoTheRailReadsStundenplanKlassenEinstellungen)
{
    Router router([] { return RedirectInputs{}; }, std::make_shared<test::FakeFrameScheduler>());
    registerAppPages(router);
    QStringList offered;
    for (const WorkArea& area : workAreas()) {
        const std::optional<QUrl> page = router.registeredPage(area.screen);
        if (page) {
            offered.append(area.label);
            // The page is in the App's resources where the router looks.
            EXPECT_TRUE(QFile::exists(QStringLiteral(":") + page->path())) << area.screen.toStdString();
        }
    }
    EXPECT_EQ(offered,
              (QStringList{QStringLiteral("Stundenplan"), QStringLiteral("Klassen"), QStringLiteral("Einstellungen")}));
    // A class route resumes on its own tab, not on the first.
    EXPECT_EQ(workAreas()[tabIndex(MainTab::classes)].label, QStringLiteral("Klassen"));
}

}  // namespace
}  // namespace sorvantik
