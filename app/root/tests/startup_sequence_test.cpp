/*
 * Runs the start-up sequence against a scripted environment whose callbacks write their names into
 * one journal, so the order of steps can be compared as a list of strings. Startup owns what the
 * sequence touches: the store, the root container, the plugins, and two switches that hold
 * recovery open or make it fail. Further tests cover the production environment's key-value store,
 * the hand-over to screen protection and the process-wide root container.
 */
#include "app/root/startup_sequence.h"

#include "app/core/auth/lock_providers.h"
#include "app/core/router/router_providers.h"

#include "app/root/root_container.h"

#include "app/core/platform/license_registry.h"
#include "app/core/platform/platform_plugins.h"
#include "app/core/providers/core_providers.h"
#include "app/core/providers/platform_providers.h"
#include "app/core/providers/screen_protection_providers.h"
#include "app/core/services/app_version.h"
#include "packages/observability/tests/recording_reporter.h"
#include "packages/class_register/classes/settings_snapshot.h"
#include "tests/support/in_memory_key_value_store.h"
#include "tests/support/wait_for.h"

#include <QCoroTimer>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

// The platform cannot tell its version.
class SilentVersionInfo final : public VersionInfo
{
public:
    explicit SilentVersionInfo(QStringList& journal)
        : m_journal(journal)
    {
    }
    AppVersionInfo read() const override
    {
        m_journal.append(QStringLiteral("version"));
        throw StateError(QStringLiteral("keine Paketinformation"));
    }

private:
    QStringList& m_journal;
};

// The callbacks from environment() capture this, and the version reader keeps a reference to the
// journal, so a Startup must stay in place and outlive the task that bootAndRun returns.
struct Startup
{
    QStringList journal;
    std::shared_ptr<test::InMemoryKeyValueStore> store = std::make_shared<test::InMemoryKeyValueStore>();
    std::unique_ptr<Container> root;
    bool recoveryOpen = true;
    std::exception_ptr recoveryFailure;
    PlatformPlugins plugins;

    StartupEnvironment environment()
    {
        plugins.versionInfo = std::make_shared<SilentVersionInfo>(journal);
        StartupEnvironment env;
        env.engine = Engine{nullptr, nullptr, nullptr, &plugins};
        env.printLine = [this](const QString& line) { journal.append(line); };
        env.openKeyValueStore = [this] { return open(); };
        // Ownership moves into this Startup instead of the process-wide slot, so several tests can
        // each boot their own root container.
        env.keepRootContainer = [this](std::unique_ptr<Container> container) -> Container& {
            journal.append(QStringLiteral("root container"));
            root = std::move(container);
            return *root;
        };
        env.recoverAtStart = [this](Container& container) { return recover(&container); };
        env.mountRootView = [this](Container& container) {
            // Mounting must receive the very container that was kept, not another one built along
            // the way.
            EXPECT_EQ(&container, root.get());
            journal.append(QStringLiteral("mount"));
        };
        return env;
    }

    QCoro::Task<std::shared_ptr<KeyValueStore>> open()
    {
        journal.append(QStringLiteral("preferences"));
        co_return std::shared_ptr<KeyValueStore>(store);
    }

    QCoro::Task<void> recover(Container* container)
    {
        EXPECT_EQ(container, root.get());
        journal.append(QStringLiteral("recovery begins"));
        // Polls once per millisecond while a test holds recovery closed; this suspension is what
        // lets bootAndRun return to the test half-way through.
        while (!recoveryOpen) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        }
        // Thrown after "recovery begins" and before "recovery ends", so the journal shows how far
        // a failing start came.
        if (recoveryFailure) {
            std::rethrow_exception(recoveryFailure);
        }
        journal.append(QStringLiteral("recovery ends"));
    }
};

TEST(StartupSequenceTest, RunsItsStepsInOrderAndMountsAfterRecovery)
{
    test::LogCapture capture;
    Startup startup;
    // Both values are the opposite of the defaults (recents hidden, screenshots not blocked), so
    // the settings checked below can only have come from this store.
    startup.store->values.insert(QStringLiteral("recents_hidden"), false);
    startup.store->values.insert(QStringLiteral("screenshots_blocked"), true);
    startup.recoveryOpen = false;
    // The registry is shared by the process and may already hold entries, so the test compares
    // growth and not an absolute number.
    const auto licences = LicenseRegistry::entries().size();
    // Process-wide, and a failed read leaves it as it was (another test may have set it).
    const auto versionBefore = appVersion();

    // A QCoro task starts running at once. With recovery held closed it comes back suspended
    // inside recover(), and the journal already holds five entries: the build line, version,
    // preferences, root container and recovery begins.
    auto running = bootAndRun(startup.environment());
    // The first entry is matched by pattern because the build hash differs from build to build;
    // ASSERT stops here if start-up printed something else first.
    ASSERT_TRUE(
        QRegularExpression(QStringLiteral("^sorvantik build=[0-9a-f]{40}$")).match(startup.journal.value(0)).hasMatch())
        << startup.journal.value(0).toStdString();
    // The version read fails and start-up goes on without a new version.
    EXPECT_EQ(startup.journal.mid(1), (QStringList{"version", "preferences", "root container", "recovery begins"}));
    EXPECT_EQ(appVersion(), versionBefore);
    EXPECT_EQ(LicenseRegistry::entries().size(), licences + 3);  // holiday data, Roboto, Material Icons

    // The overrides: the preferences over the platform store, and the host's engine.
    Container& root = *startup.root;
    EXPECT_EQ(root.read(appPrefsProvider)->read(PrefKeys::screenshotsBlocked), true);
    EXPECT_EQ(root.read(platformEngineProvider).plugins, &startup.plugins);
    // The stored choices went to the screen-protection adapter, which sends and logs nothing.
    EXPECT_EQ(root.read(screenProtectionSettingsProvider), (ScreenProtectionSettings{false, true}));

    // The root view waits for recovery.
    QCoreApplication::processEvents();
    // Events were processed just before, so a mount that had merely been queued would show up
    // here.
    EXPECT_FALSE(startup.journal.contains("mount"));
    startup.recoveryOpen = true;
    sorvantik::test::waitFor(std::move(running));
    // Entries 0 to 4 were written before recovery was released, so index 5 is the first one after
    // it.
    EXPECT_EQ(startup.journal.mid(5), (QStringList{"recovery ends", "mount"}));

    // From now on an unreadable setting is logged.
    SettingsSnapshot::reportProblem(QStringLiteral("country"), nullptr);
    // The capture has been running since the top of the test, so a single line also means that the
    // steps before, the failed version read among them, added none.
    EXPECT_EQ(test::LogCapture::lines().size(), 1);
    EXPECT_TRUE(test::LogCapture::lines().value(0).startsWith(QStringLiteral("W [settings] Setting \"country\"")));
    // The hook is set on the class and not on an object; clearing it keeps it from acting in tests
    // that run later.
    SettingsSnapshot::setProblemHook({});

    // The device lock navigates through the one router.
    EXPECT_EQ(root.read(navigatorProvider), std::static_pointer_cast<INavigator>(root.read(routerProvider)));
}

TEST(StartupSequenceTest, AFailureThatEscapesAStepEndsStartUpBeforeTheRootView)
{
    Startup startup;
    // Recovery is open by default, so recover() goes straight on to this exception without
    // sleeping.
    startup.recoveryFailure = std::make_exception_ptr(StateError(QStringLiteral("Tresor unlesbar")));
    EXPECT_THROW(sorvantik::test::waitFor(bootAndRun(startup.environment())), StateError);
    EXPECT_TRUE(startup.journal.contains("recovery begins"));
    EXPECT_FALSE(startup.journal.contains("mount"));
}

TEST(StartupSequenceTest, ThePlatformStoreStaysWithThePlugins)
{
    PlatformPlugins plugins;
    plugins.keyValueStore = std::make_shared<test::InMemoryKeyValueStore>();
    const StartupEnvironment env = productionStartup(Engine{nullptr, nullptr, nullptr, &plugins});
    EXPECT_EQ(sorvantik::test::waitFor(env.openKeyValueStore()), plugins.keyValueStore);
    // Rules out that the comparison above merely matched two null pointers.
    EXPECT_NE(plugins.keyValueStore, nullptr);
    // Opening a second time yields the same store, so the first call shared it and did not move it
    // out of the plugins.
    EXPECT_EQ(sorvantik::test::waitFor(env.openKeyValueStore()), plugins.keyValueStore);

    // The environment looks at the plugins when the store is opened, not when productionStartup
    // builds it: emptied afterwards, the next open throws.
    plugins.keyValueStore.reset();
    EXPECT_THROW(sorvantik::test::waitFor(env.openKeyValueStore()), StateError);
}

// The adapter's task is returned, not waited for: a slow platform cannot hold start-up up.
TEST(StartupSequenceTest, ScreenProtectionIsHandedOverWithoutWaiting)
{
    class SlowProtection final : public ScreenProtection
    {
    public:
        QCoro::Task<void> apply(bool recents, bool screenshots) override
        {
            // Recorded ahead of the sleep, so the call is visible as soon as the task has been
            // created.
            calls.append({recents, screenshots});
            co_await QCoro::sleepFor(std::chrono::milliseconds(50));
        }
        QList<QPair<bool, bool>> calls;
    };
    auto protection = std::make_shared<SlowProtection>();
    auto kv = std::make_shared<test::InMemoryKeyValueStore>();
    // The key-value store is empty, so the settings notifier falls back to its defaults.
    Container root({appPrefsProvider.overrideWithValue(std::make_shared<AppPrefs>(kv)),
                    screenProtectionProvider.overrideWithValue(std::shared_ptr<ScreenProtection>(protection))});
    auto pending = root.notifier(screenProtectionSettingsProvider)->applyNow();
    EXPECT_FALSE(pending.isReady());
    EXPECT_EQ(protection->calls, (QList<QPair<bool, bool>>{{true, false}}));  // the defaults
    // Waits out the sleeping task before root and protection go out of scope.
    sorvantik::test::waitFor(std::move(pending));
}

// The process keeps one root container: the first stays, a second is refused.
TEST(RootContainerTest, IsKeptOnceAndNeverReplaced)
{
    // Requires that nothing in this process has kept a root container yet. The start-up tests meet
    // this because they keep theirs in Startup::root.
    EXPECT_THROW(rootContainer(), StateError);
    auto first = std::make_unique<Container>();
    // The address is taken before the move empties first; the later checks compare against it.
    Container* kept = first.get();
    EXPECT_EQ(&keepRootContainer(std::move(first)), kept);
    EXPECT_THROW(keepRootContainer(std::make_unique<Container>()), StateError);
    EXPECT_TRUE(hasRootContainer());
    EXPECT_EQ(&rootContainer(), kept);
    // The refused second container must not have cost the first one its life.
    EXPECT_FALSE(kept->isDisposed());
}

}  // namespace
}  // namespace sorvantik
