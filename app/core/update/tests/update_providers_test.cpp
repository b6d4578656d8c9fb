/*
 * Runs the notice providers and the banner model on a real container, with preferences held in
 * memory and the app fixed at 1.2.0. Tests feed in server versions, a synchronisation status or a
 * dismissal, then read the derived notice or the model's properties. BannerFixture adds a scope,
 * through which the model reaches the same container.
 */
#include "app/core/platform/platform_plugins.h"
#include "app/core/providers/core_providers.h"
#include "app/core/providers/provider_scope.h"
#include "app/core/providers/sync/sync_providers.h"
#include "app/core/services/app_version.h"
#include "app/core/update/app_update_banner_model.h"
#include "app/core/update/update_providers.h"

#include "tests/support/in_memory_key_value_store.h"
#include "tests/support/wait_for.h"

#include <gtest/gtest.h>

using namespace sorvantik;

namespace {

class FixedVersion : public VersionInfo
{
public:
    AppVersionInfo read() const override { return {QStringLiteral("1.2.0"), QString()}; }
};

// A root container over in-memory preferences, with the app at version 1.2.0.
struct UpdateFixture
{
    PlatformPlugins plugins;
    std::shared_ptr<test::InMemoryKeyValueStore> store = std::make_shared<test::InMemoryKeyValueStore>();
    std::shared_ptr<AppPrefs> prefs;
    // Declared last, so it is destroyed first, while the preferences and their store still exist.
    std::unique_ptr<Container> container;

    UpdateFixture()
    {
        plugins.versionInfo = std::make_shared<FixedVersion>();
        // The notice provider reads the version through appVersion(), so this has to finish before
        // a test reads a notice.
        test::waitFor(initAppVersion(plugins.versionInfo));
        prefs = std::make_shared<AppPrefs>(store);
        container = std::make_unique<Container>(std::vector<Override>{appPrefsProvider.overrideWithValue(prefs)});
    }

    // Each call reports both values anew: passing nullopt withdraws a minimum reported earlier.
    void serverSays(std::optional<QString> latest, std::optional<QString> minimum)
    {
        SyncEnvelopeVersion version;
        version.latestAppVersion = std::move(latest);
        version.minAppVersion = std::move(minimum);
        container->notifier(serverEnvelopeVersionProvider)->report(version);
    }
    AppUpdateNotice notice() { return container->read(appUpdateNoticeProvider); }
    void dismiss(const QString& version)
    {
        // Waits for the write to end and passes on its exception, which the test of a failed
        // dismissal relies on.
        test::waitFor(container->notifier(dismissedUpdateProvider)->dismiss(version));
    }
};

// The update bar's model over that container.
struct BannerFixture : UpdateFixture
{
    ProviderScope scope;
    // Declared after the scope it points to, so it is destroyed before it.
    AppUpdateBannerModel model;

    BannerFixture()
    {
        // The scope gets its container first, so the model finds one as soon as it is attached.
        scope.setContainer(container.get());
        model.setScope(&scope);
    }
};

}  // namespace

TEST(UpdateProvidersTest, NoticeFollowsServerVersionsAndDismissals)
{
    UpdateFixture f;
    EXPECT_EQ(f.notice(), AppUpdateNotice(AppUpdateNone{}));  // no envelope version yet

    f.serverSays(QStringLiteral("1.3.0"), std::nullopt);
    EXPECT_EQ(f.notice(), AppUpdateNotice(AppUpdateAvailable{"1.3.0"}));

    f.dismiss(QStringLiteral("1.3.0"));
    EXPECT_EQ(f.notice(), AppUpdateNotice(AppUpdateNone{}));
    EXPECT_EQ(f.store->values.value("dismissed_update_notice_version").toString(), "1.3.0");

    // The dismissal of 1.3.0 also covers a minimum up to 1.3.0; a newer latest shows again.
    f.serverSays(QStringLiteral("1.3.1"), QStringLiteral("1.2.1"));
    // 1.2.0 is below the minimum 1.2.1, but 1.2.1 is not newer than the dismissed 1.3.0, so the
    // choice moves on to 1.3.1, which is.
    EXPECT_EQ(f.notice(), AppUpdateNotice(AppUpdateAvailable{"1.3.1"}));
    f.serverSays(QStringLiteral("1.4.0"), QStringLiteral("1.3.5"));
    // Now the minimum 1.3.5 is newer than the dismissed 1.3.0 and wins over the latest 1.4.0.
    EXPECT_EQ(f.notice(), AppUpdateNotice(AppUpdateBelowMin{"1.3.5"}));

    f.container->notifier(syncStatusProvider)->report(SyncStatus::formatTooOld);
    // The versions from before are still reported; the status alone overrides them.
    EXPECT_EQ(f.notice(), AppUpdateNotice(AppUpdateFormatBlocked{}));
}

TEST(UpdateProvidersTest, AFailedDismissalKeepsTheNotice)
{
    UpdateFixture f;
    f.serverSays(QStringLiteral("1.3.0"), std::nullopt);
    f.store->refuseWrites = true;
    EXPECT_THROW(f.dismiss(QStringLiteral("1.3.0")), StateError);
    // The state is set only after a successful write, so the refused one leaves the notice as it
    // was.
    EXPECT_EQ(f.notice(), AppUpdateNotice(AppUpdateAvailable{"1.3.0"}));
}

TEST(AppUpdateBannerModelTest, ShowsTextToneAndCloseButtonPerNotice)
{
    BannerFixture f;
    AppUpdateBannerModel& model = f.model;
    EXPECT_FALSE(model.shown());

    f.serverSays(QStringLiteral("1.3.0"), std::nullopt);
    EXPECT_TRUE(model.shown());
    EXPECT_EQ(model.text(), "Eine neue Version (1.3.0) ist verfügbar.");
    EXPECT_EQ(model.tone(), "info");
    EXPECT_EQ(model.icon(), "system_update");
    EXPECT_TRUE(model.closable());

    f.serverSays(QStringLiteral("1.4.0"), QStringLiteral("1.2.1"));
    EXPECT_EQ(model.text(), "Diese Version wird nicht mehr unterstützt. 1.2.1 steht bereit.");
    EXPECT_EQ(model.tone(), "warning");

    model.dismiss();  // hides 1.2.1; the available 1.4.0 shows instead
    // dismiss() returns without waiting for the write, so events are processed until the text
    // changes, for at most 20 rounds.
    for (int i = 0; i < 20 && model.text().startsWith("Diese"); ++i) {
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(model.text(), "Eine neue Version (1.4.0) ist verfügbar.");

    f.container->notifier(syncStatusProvider)->report(SyncStatus::formatTooOld);
    EXPECT_EQ(model.text(), "Der Abgleich pausiert bis zum App-Update. Deine Daten bleiben auf dem Gerät.");
    EXPECT_EQ(model.icon(), "sync_problem");
    // The format block carries no version that could be stored as dismissed.
    EXPECT_FALSE(model.closable());
}

TEST(AppUpdateBannerModelTest, ItsButtonsThrowNothingIntoTheEventLoop)
{
    BannerFixture f;
    f.serverSays(QStringLiteral("1.3.0"), std::nullopt);
    // Makes sure dismiss() below gets past its version check and really reaches the ended
    // container.
    ASSERT_TRUE(f.model.closable());

    // The session's container ended and the scope has not moved on yet.
    f.container->dispose();
    EXPECT_NO_THROW(f.model.dismiss());
    EXPECT_NO_THROW(f.model.download());
}
