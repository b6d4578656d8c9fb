/*
 * Sends lifecycle changes through a fake into the gate model and checks whether a return to the
 * app locks it, seen in the process-wide lock state and in what the fake navigator and session
 * closer recorded. Time comes from a manual clock, so delays of minutes pass without waiting. The
 * fixture connects container, scope and gate in that order and takes them apart in reverse.
 */
#include "app/root/lock_lifecycle_gate_model.h"

#include "app/core/auth/device_lock_store.h"
#include "app/core/auth/lock_providers.h"
#include "app/core/providers/core_providers.h"
#include "app/core/providers/platform_providers.h"
#include "app/core/security/key_management_service.h"
#include "app/core/time/time_providers.h"
#include "tests/support/fake_app_lifecycle.h"
#include "tests/support/fake_biometrics.h"
#include "tests/support/fake_lock_ports.h"
#include "tests/support/in_memory_key_value_store.h"
#include "tests/support/in_memory_secure_store.h"
#include "tests/support/manual_clock.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

// The gate over a root container with the lock on and the teacher signed in.
class LockLifecycleGateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The lock state is read through deviceLockedNow(), which takes no container, so it
        // outlives a fixture; the reset here and in TearDown keeps one test from starting with
        // another's lock.
        resetDeviceLockStore();
        prefsStore->values.insert(QStringLiteral("lock_enabled"), true);
        container = std::make_unique<Container>(std::vector<Override>{
            appPrefsProvider.overrideWithValue(std::make_shared<AppPrefs>(prefsStore)),
            keyManagementServiceProvider.overrideWithValue(
                std::make_shared<KeyManagementService>(KeyManagementService::cheapParams())),
            secureStorageProvider.overrideWithValue(
                std::make_shared<SecureStorageService>(std::make_shared<test::InMemorySecureStore>())),
            biometricAuthenticatorProvider.overrideWithValue(std::make_shared<test::FakeBiometrics>()),
            clockProvider.overrideWithValue(clock),
            systemScreensProvider.overrideWithValue(std::make_shared<SystemScreens>()),
            sessionCloserProvider.overrideWithValue(closer),
            navigatorProvider.overrideWithValue(navigator),
            appLifecycleProvider.overrideWithValue(lifecycle),
        });
        container->notifier(deviceLockControllerProvider)->noteSessionAuthenticated();
        scope.setContainer(container.get());
        // The scope already has its container at this point, so the gate finds the providers as
        // soon as it is attached.
        gate.setScope(&scope);
        navigator->target = test::opaqueResumeTarget();
    }
    void TearDown() override
    {
        // Gate and scope let go before the container is destroyed, so neither is left pointing at
        // a deleted one.
        gate.setScope(nullptr);
        scope.setContainer(nullptr);
        container.reset();
        resetDeviceLockStore();
    }

    // Moves only the clock and sends no lifecycle event: from the start at 5,000,000 ms, pass(60)
    // leads to 5,060,000 ms.
    void pass(int seconds) { clock->set(clock->now().plus(std::chrono::seconds(seconds))); }

    std::shared_ptr<test::InMemoryKeyValueStore> prefsStore = std::make_shared<test::InMemoryKeyValueStore>();
    std::shared_ptr<test::ManualClock> clock = std::make_shared<test::ManualClock>(Instant::fromEpochMillis(5'000'000));
    std::shared_ptr<test::FakeSessionCloser> closer = std::make_shared<test::FakeSessionCloser>();
    std::shared_ptr<test::FakeNavigator> navigator = std::make_shared<test::FakeNavigator>();
    std::shared_ptr<test::FakeAppLifecycle> lifecycle = std::make_shared<test::FakeAppLifecycle>();
    std::unique_ptr<Container> container;
    ProviderScope scope;
    LockLifecycleGateModel gate;
};

TEST_F(LockLifecycleGateTest, ReturningAfterTheDelayLocksAndGoesToTheLockScreen)
{
    lifecycle->set(AppLifecycleState::inactive);
    lifecycle->set(AppLifecycleState::hidden);
    // Exactly 60 seconds after hiding is already enough to lock; the 59 seconds in the next test
    // are not, so the two tests enclose the limit.
    pass(60);
    lifecycle->set(AppLifecycleState::resumed);
    EXPECT_TRUE(test::waitUntil([&] { return deviceLockedNow(); }));
    EXPECT_EQ(navigator->locations, QStringList{QStringLiteral("/lock")});
    EXPECT_EQ(closer->closes, 1);
    // The target to resume is the navigator's place from before the lock screen, not "/lock".
    EXPECT_EQ(container->notifier(deviceLockControllerProvider)->takeResumeTarget(), navigator->target);
}

TEST_F(LockLifecycleGateTest, ReturningWithinTheDelayOrWithoutHidingKeepsTheAppOpen)
{
    // Being inactive without being hidden does not start the delay: 600 seconds are ten times the
    // limit, yet the app stays open.
    lifecycle->set(AppLifecycleState::inactive);
    pass(600);
    lifecycle->set(AppLifecycleState::resumed);

    lifecycle->set(AppLifecycleState::hidden);
    pass(59);
    lifecycle->set(AppLifecycleState::resumed);

    // Both returns went through the same gate, so these checks cover the two of them together.
    EXPECT_FALSE(deviceLockedNow());
    EXPECT_TRUE(navigator->locations.isEmpty());
    EXPECT_EQ(closer->closes, 0);
}

}  // namespace
}  // namespace sorvantik
