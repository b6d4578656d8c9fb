/*
 * Checks the device lock: when it engages, what a resume or an unlock does to it, and how the lock
 * flag drives it. The lock state is kept outside the containers, in a store reached through free
 * functions such as resetDeviceLockStore() and deviceLockedNow(), so the fixture clears it around
 * each test and several containers can be compared against it. Time moves only through a manual
 * clock, and sessions are closed and unlocked through a fake closer whose fields the tests set and
 * read.
 */
#include "app/core/auth/device_lock_store.h"
#include "app/core/auth/lock_providers.h"
#include "app/core/providers/core_providers.h"
#include "app/core/providers/platform_providers.h"
#include "app/core/security/key_management_service.h"
#include "app/core/time/time_providers.h"
#include "packages/crypto/primitives/secure_random.h"
#include "packages/injection/container.h"
#include "packages/injection/provider_kinds.h"
#include "tests/support/fake_biometrics.h"
#include "tests/support/fake_lock_ports.h"
#include "tests/support/in_memory_key_value_store.h"
#include "tests/support/in_memory_secure_store.h"
#include "tests/support/manual_clock.h"
#include "tests/support/wait_for.h"

#include <gtest/gtest.h>

namespace sorvantik {

namespace {

using test::opaqueResumeTarget;

// Lets a synchronous test body run a coroutine to its end and get the result. The task is taken by
// value, so one that was started earlier has to be moved in.
template<typename T>
T awaited(QCoro::Task<T> task)
{
    return test::waitFor(std::move(task));
}

using test::FakeSessionCloser;

// In the expected DeviceLockState values the first field says whether the lock is switched on, the
// second whether the device is open, and the third when it was hidden.
class DeviceLockControllerTest : public ::testing::Test
{
protected:
    // Also called by hand between table cases. It replaces the preferences and the container and
    // clears the store, but clock, screens and closer live on.
    void SetUp() override
    {
        resetDeviceLockStore();
        prefsStore = std::make_shared<test::InMemoryKeyValueStore>();
        container = makeContainer();
    }
    // The container goes first, so the fixture's controller is gone before the store it works on
    // is cleared.
    void TearDown() override
    {
        container.reset();
        resetDeviceLockStore();
    }

    // Each container wraps the same prefsStore, keychain and clock, so replacing the container
    // acts like a restart of the app that keeps its stored data.
    std::unique_ptr<Container> makeContainer()
    {
        return std::make_unique<Container>(std::vector<Override>{
            appPrefsProvider.overrideWithValue(std::make_shared<AppPrefs>(prefsStore)),
            keyManagementServiceProvider.overrideWithValue(
                std::make_shared<KeyManagementService>(KeyManagementService::cheapParams())),
            secureStorageProvider.overrideWithValue(std::make_shared<SecureStorageService>(keychain)),
            biometricAuthenticatorProvider.overrideWithValue(std::make_shared<test::FakeBiometrics>()),
            clockProvider.overrideWithValue(clock),
            systemScreensProvider.overrideWithValue(screens),
            sessionCloserProvider.overrideWithValue(closer),
        });
    }

    // Both helpers go through the current container. A controller fetched before a container
    // change still belongs to the old one and has to be fetched again.
    std::shared_ptr<DeviceLockController> controller() { return container->notifier(deviceLockControllerProvider); }
    DeviceLockState state() { return container->read(deviceLockControllerProvider); }

    // Lock on, device unlocked, as after a sign-in.
    void signedInWithLock()
    {
        // The flag is stored before the container is replaced, so the new controller finds the
        // lock switched on; noteSessionAuthenticated() then opens the device.
        prefsStore->values.insert(QStringLiteral("lock_enabled"), true);
        container = makeContainer();
        controller()->noteSessionAuthenticated();
    }

    void advance(int seconds) { clock->set(clock->now().plus(std::chrono::seconds(seconds))); }

    std::shared_ptr<test::InMemoryKeyValueStore> prefsStore;
    std::shared_ptr<test::InMemorySecureStore> keychain = std::make_shared<test::InMemorySecureStore>();
    std::shared_ptr<test::ManualClock> clock = std::make_shared<test::ManualClock>(Instant::fromEpochMillis(1'000'000));
    std::shared_ptr<SystemScreens> screens = std::make_shared<SystemScreens>();
    std::shared_ptr<FakeSessionCloser> closer = std::make_shared<FakeSessionCloser>();
    std::unique_ptr<Container> container;
};

TEST_F(DeviceLockControllerTest, FirstBuildWithoutBootFollowsTheLockFlag)
{
    // The preferences are still empty here, and a missing flag counts as lock off.
    EXPECT_EQ(state(), (DeviceLockState{false, true, std::nullopt}));

    resetDeviceLockStore();
    prefsStore->values.insert(QStringLiteral("lock_enabled"), true);
    container = makeContainer();
    EXPECT_EQ(state(), (DeviceLockState{true, false, std::nullopt}));
    EXPECT_TRUE(deviceLockedNow());
    // Starting up locked already counts as entering the locked state once, so the generation after
    // a reset is 1.
    EXPECT_EQ(deviceLockGeneration(), 1);

    // A boot decides before any build.
    resetDeviceLockStore();
    // The stored flag is still true from above, yet the boot's false wins.
    bootDeviceLock(VaultStart{false});
    container = makeContainer();
    EXPECT_EQ(state(), (DeviceLockState{false, true, std::nullopt}));
}

TEST_F(DeviceLockControllerTest, ResumeLocksOnceTheDelayHasPassed)
{
    struct Case
    {
        const char* name;
        qint64 delay;
        qint64 hiddenMillis;
        bool panelOpenAtHide;
        bool hidden;
        bool locks;
    };
    // The time hidden is cut to whole seconds and locks once it reaches the delay: 59,999 ms
    // counts as 59 and stays open, 60,000 ms locks. A file panel open at the hide stretches a
    // delay of 60 s to more than 120 s and at most 300 s. Without a hide, even a delay of 0 does
    // not lock.
    const Case cases[] = {
        {"59 s of 60", 60, 59'000, false, true, false},
        {"59.999 s of 60: whole seconds count", 60, 59'999, false, true, false},
        {"60 s of 60", 60, 60'000, false, true, true},
        {"file panel, 120 s", 60, 120'000, true, true, false},
        {"file panel, 300 s", 60, 300'000, true, true, true},
        {"delay 0", 0, 0, false, true, true},
        {"resume without hide", 0, 1'000'000, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        prefsStore->values.insert(QStringLiteral("lock_grace_seconds"), c.delay);
        signedInWithLock();
        auto lock = controller();
        bool released = false;
        // Stands for an open file panel. It polls `released` by reference, so the task has to be
        // finished before the loop iteration ends and the variable dies.
        auto panel = screens->around<int>([&]() -> QCoro::Task<int> {
            while (!released) {
                co_await QCoro::sleepFor(std::chrono::milliseconds(1));
            }
            co_return 0;
        });
        if (!c.panelOpenAtHide) {
            // Here the panel is closed again before the hide, so the plain delay applies.
            released = true;
            awaited(std::move(panel));
        }
        if (c.hidden) {
            lock->noteBackgrounded();
            EXPECT_EQ(state().backgroundedAt, clock->now());
        }
        clock->set(clock->now().plus(std::chrono::milliseconds(c.hiddenMillis)));
        // noteReturned() itself raises the count. If this call returns 4, generationBefore is 5,
        // the value consumeResumeShouldLock() should bring it to, and the next call returns 6.
        const int generationBefore = screens->noteReturned() + 1;
        EXPECT_EQ(lock->consumeResumeShouldLock(), c.locks);
        // The return to the foreground is always noted, and the hide is consumed.
        EXPECT_EQ(screens->noteReturned(), generationBefore + 1);
        EXPECT_FALSE(state().backgroundedAt);
        released = true;
        if (c.panelOpenAtHide) {
            awaited(std::move(panel));
        }
    }
}

TEST_F(DeviceLockControllerTest, TwoHidesKeepTheFirstAndAnOffLockNotesNone)
{
    auto lock = controller();
    lock->noteBackgrounded();
    EXPECT_FALSE(state().backgroundedAt);

    signedInWithLock();
    // signedInWithLock() has replaced the container, so the controller is fetched anew.
    lock = controller();
    const Instant first = clock->now();
    lock->noteBackgrounded();
    advance(10);
    lock->noteBackgrounded();
    // Were the second hide to overwrite the first, the 10 seconds already spent in the background
    // would not count towards the delay.
    EXPECT_EQ(state().backgroundedAt, first);
}

TEST_F(DeviceLockControllerTest, LockClosesTheSessionAndKeepsTheResumeTarget)
{
    const auto target = opaqueResumeTarget();
    // With the lock off, lock() leaves both the session and the state alone.
    awaited(controller()->lock(target));
    EXPECT_EQ(closer->closes, 0) << "the lock is off";
    EXPECT_FALSE(deviceLockedNow());

    signedInWithLock();
    awaited(controller()->lock(target));
    EXPECT_EQ(closer->closes, 1);
    EXPECT_EQ(state(), (DeviceLockState{true, false, std::nullopt}));
    // Taking the target also clears it, so a second call gets null.
    EXPECT_EQ(controller()->takeResumeTarget(), target);
    EXPECT_EQ(controller()->takeResumeTarget(), nullptr);
}

TEST_F(DeviceLockControllerTest, UnlockHandsTheKeyOnAndAHideMeanwhileDiscardsIt)
{
    signedInWithLock();
    awaited(controller()->lock(nullptr));

    // Set before the unlock starts, so that the task is still pending when the hide arrives on the
    // next lines.
    closer->holdUnlock = true;
    auto unlocking = controller()->markUnlocked(UnlockedDek(secureRandomBytes(32)));
    controller()->noteBackgrounded();
    closer->holdUnlock = false;
    const UnlockOutcome discarded = awaited(std::move(unlocking));
    // A hide during the unlock wins: the key is zeroed and the device stays locked, although the
    // unlock itself ran to its end.
    EXPECT_TRUE(std::holds_alternative<UnlockDiscarded>(discarded));
    EXPECT_EQ(closer->stillWantedAtEnd, false);
    EXPECT_TRUE(closer->dekZeroed);
    EXPECT_TRUE(deviceLockedNow());

    // A discarded attempt does not block the next one, which opens the device as long as no hide
    // comes between.
    const UnlockOutcome opened = awaited(controller()->markUnlocked(UnlockedDek(secureRandomBytes(32))));
    EXPECT_TRUE(std::holds_alternative<UnlockOpened>(opened));
    EXPECT_EQ(closer->stillWantedAtEnd, true);
    EXPECT_FALSE(deviceLockedNow());
}

TEST_F(DeviceLockControllerTest, GenerationRisesOnlyOnEnteringTheLockedState)
{
    signedInWithLock();
    // Traced with a start of 1: the first lock gives 2, locking again or following a flag that is
    // already on leaves 2, and only a lock after an unlock gives 3.
    const int start = deviceLockGeneration();
    awaited(controller()->lock(nullptr));
    EXPECT_EQ(deviceLockGeneration(), start + 1);
    awaited(controller()->lock(nullptr));
    followLockFlag(true);
    EXPECT_EQ(deviceLockGeneration(), start + 1);
    awaited(controller()->markUnlocked(UnlockedDek(secureRandomBytes(32))));
    awaited(controller()->lock(nullptr));
    EXPECT_EQ(deviceLockGeneration(), start + 2);
}

TEST_F(DeviceLockControllerTest, TheVaultSwitchingTheLockOffUnlocksAtOnceInEveryContainer)
{
    EXPECT_EQ(state(), (DeviceLockState{false, true, std::nullopt}));
    auto vault = container->read(localVaultServiceProvider);
    const QByteArray dek = secureRandomBytes(32);
    // Enrolling switches the lock on without locking: the first field turns true and the second
    // stays true.
    awaited(vault->enroll(
        dek, QStringLiteral("123456"), [] { return true; }, false));
    EXPECT_EQ(state(), (DeviceLockState{true, true, std::nullopt}));

    // A session container gets the root's vault as a value and has no screens counter of its own.
    auto other = std::make_unique<Container>(std::vector<Override>{
        isSessionContainerProvider.overrideWithValue(true),
        localVaultServiceProvider.overrideWithValue(vault),
        sessionCloserProvider.overrideWithValue(closer),
    });
    // The second container has no preferences or clock override from the fixture, yet shows the
    // same state, because both read the one store.
    EXPECT_EQ(other->read(deviceLockControllerProvider), state());
    awaited(controller()->lock(opaqueResumeTarget()));
    EXPECT_TRUE(other->read(deviceLockControllerProvider).isLocked());

    // "PIN vergessen?": the vault is wiped while the device is locked.
    awaited(vault->wipeVaultArtifacts());
    EXPECT_EQ(state(), (DeviceLockState{false, true, std::nullopt}));
    EXPECT_EQ(other->read(deviceLockControllerProvider), state());
    // Switching the lock off also drops the resume target that lock() had kept.
    EXPECT_EQ(controller()->takeResumeTarget(), nullptr);
}

TEST_F(DeviceLockControllerTest, RestoreRunningAsksTheSessionController)
{
    EXPECT_FALSE(controller()->restoreRunning());
    // The answer is asked for on each call: the same controller reports the change without a
    // rebuild.
    closer->restoring = true;
    EXPECT_TRUE(controller()->restoreRunning());
}

}  // namespace
}  // namespace sorvantik
