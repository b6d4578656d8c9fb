#include "app/core/providers/core_providers.h"
#include "app/core/providers/neighbour_providers.h"
#include "app/core/services/secure_storage/secure_storage_service.h"
#include "app/core/time/time_providers.h"
#include "app/core/webuntis/single_shot_timer.h"
#include "app/core/webuntis/untis_fetch_site.h"
#include "app/core/webuntis/web_untis_gateway_impl.h"
#include "app/core/webuntis/web_untis_service.h"
#include "app/core/webuntis/webuntis_providers.h"
#include "app/features/classes/presentation/dialogs/class_import_mapping_dialog.h"
#include "app/features/classes/presentation/tests/class_screens_fixture.h"
#include "app/features/classes/presentation/untis_class_import_runner.h"
#include "app/features/classes/providers.h"
#include "tests/support/in_memory_secure_store.h"
#include "tests/support/manual_clock.h"
#include "tests/support/webuntis_stand_in.h"
#include "packages/webuntis/tests/idle_untis_sync_pause.h"

#include <gtest/gtest.h>

// The class import end to end: the demo school's year from our WebUntis stand-in (ephemeral
// port) into a real database, mapped in the dialog and saved.
namespace sorvantik {
namespace {

class ClassImportStandInTest : public test::ClassScreensTest
{
protected:
    static void SetUpTestSuite() { s_standIn = std::make_unique<test::WebUntisStandIn>(); }
    static void TearDownTestSuite() { s_standIn.reset(); }

    void SetUp() override
    {
        ClassScreensTest::SetUp();
        s_standIn->reset();
        auto storage = std::make_shared<SecureStorageService>(std::make_shared<test::InMemorySecureStore>());
        // The credentials are stored before the page opens, in the same storage object that is
        // handed to secureStorageProvider below.
        test::waitFor(storage->saveWebUntisData(QStringLiteral("demo"), QStringLiteral("Demo Schule"),
                                                QStringLiteral("mueller"), QStringLiteral("tafel-und-kreide"),
                                                std::nullopt));
        client =
            std::make_shared<WebUntisService>(WebUntisAddress::of(QStringLiteral("webuntis.com"), s_standIn->origin()),
                                              clock, std::make_unique<QtSingleShotTimer>(), WebUntisService::Limits{});
        auto gateway = std::make_shared<WebUntisGatewayImpl>(client, encryption, clock);
        // Today and the manual clock both say 17 September 2025, a day inside the school year
        // 25/26 that the test imports.
        open("Item { objectName: \"page\"; anchors.fill: parent }",
             {todayProvider.overrideWithValue(CalendarDay::of(2025, 9, 17)),
              sessionLifeProvider.overrideWithValue(std::make_shared<SessionLife>()),
              clockProvider.overrideWithValue(std::shared_ptr<const Clock>(clock)),
              secureStorageProvider.overrideWithValue(storage),
              untisFetchSiteProvider.overrideWithValue(std::make_shared<UntisFetchSite>(UntisFetchOnDevice{})),
              untisGatewayProvider.overrideWithValue(std::shared_ptr<IUntisGateway>(gateway)),
              untisSyncPauseProvider.overrideWithValue(
                  std::shared_ptr<IUntisSyncPause>(std::make_shared<test::IdleUntisSyncPause>()))},
             QSize(1000, 1100));
    }
    void TearDown() override
    {
        client->dispose();
        ClassScreensTest::TearDown();
    }
    QObject* page() const { return item(QStringLiteral("page")); }
    // Returns -1 when the count has no value after the wait. That fails both the check for more
    // than zero and the check for exactly zero, so a failed load cannot pass as "nothing
    // unlinked". The subscription is held across the wait and the last read.
    int unlinked()
    {
        const Subscription keep = session->listen(unlinkedUntisCourseCountProvider(QStringLiteral("25/26")), {});
        EXPECT_TRUE(test::waitUntil(
            [&] { return !session->read(unlinkedUntisCourseCountProvider(QStringLiteral("25/26"))).isLoading(); }));
        const AsyncValue<int> count = session->read(unlinkedUntisCourseCountProvider(QStringLiteral("25/26")));
        return count.valueOrNull() != nullptr ? *count.valueOrNull() : -1;
    }

    static inline std::unique_ptr<test::WebUntisStandIn> s_standIn;
    std::shared_ptr<test::ManualClock> clock = std::make_shared<test::ManualClock>(Instant::utc(2025, 9, 17));
    std::shared_ptr<WebUntisService> client;
};

TEST_F(ClassImportStandInTest, TheDemoYearIsAnalysedMappedAndSavedAndTheNextRunFindsEverythingLinked)
{
    // Not awaited here: the run stops at the mapping dialog, and it is this test that has to press
    // Save.
    auto running = runUntisClassImport(page(), *session, QStringLiteral("25/26"));
    // A whole year is fetched first, hence the long limit of 30 seconds. On a timeout the toast is
    // printed, since it may carry the reason.
    ASSERT_TRUE(test::waitUntil([&] { return item(QStringLiteral("classImportSave")) != nullptr; }, 30000))
        << toastText().toStdString();
    ASSERT_TRUE(shows(QStringLiteral("classImportSave")));
    auto* model = qobject_cast<ClassImportMappingModel*>(
        item(QStringLiteral("classImportMapping"))->property("model").value<QObject*>());
    ASSERT_NE(model, nullptr);
    const qsizetype courses = model->entries().size();
    ASSERT_GE(courses, 2);
    // A positive count before saving gives the zero further down its meaning.
    EXPECT_GT(unlinked(), 0);

    test::click(item(QStringLiteral("classImportSave")));
    test::waitFor(std::move(running));
    EXPECT_EQ(toastText(), QStringLiteral("Klassen verknüpft."));
    // Every course became a class of the year (none of that name existed).
    int created = 0;
    for (const SchoolClassEntity& entity : test::waitFor(classes->getClasses())) {
        // Classes of other years in the database do not add to the count.
        created += entity.schoolYear == QStringLiteral("25/26") ? 1 : 0;
    }
    EXPECT_GE(created, 1);
    EXPECT_EQ(unlinked(), 0);

    // This run can be awaited at once because no course is left to map. If the links had not been
    // stored, the dialog would open again with nobody to answer it.
    test::waitFor(runUntisClassImport(page(), *session, QStringLiteral("25/26")));
    EXPECT_EQ(toastText(), QStringLiteral("Alle Klassen sind aktuell."));
}

}  // namespace
}  // namespace sorvantik
