/*
 * Checks the lock screen against a vault that is enrolled with a known PIN before each test. The
 * screen and the tests share that vault through one container, so wrong attempts made directly on
 * the vault count towards the limits the screen shows. Time moves only where a test sets the
 * clock, and frames end where a test ends them, which makes count-downs and the two-step return to
 * a route exact. Tests cover waiting times, unlocking, leaving the app midway, the reset after too
 * many attempts and a vault that cannot be read.
 */
#include "app/core/auth/device_lock_controller.h"
#include "app/core/router/route_args.h"
#include "app/features/account/lock/lock_screen_model.h"
#include "app/features/account/tests/account_screen_fixture.h"

void qml_register_types_Sorvantik_Account();
void qml_register_types_Sorvantik_Providers();

namespace sorvantik {
namespace {

[[maybe_unused]] const auto linkAccountTypes = &qml_register_types_Sorvantik_Account;
[[maybe_unused]] const auto linkProviderTypes = &qml_register_types_Sorvantik_Providers;

const QString kPin = QStringLiteral("246810");

class LockScreenTest : public test::AccountScreenFixture
{
protected:
    // Biometrics are switched off before the container is made, so the PIN is the one way in. The
    // enrolment has to succeed, or the tests would run without a lock; its callback keeps
    // answering that the user is still signed in.
    void SetUp() override
    {
        AccountScreenFixture::SetUp();
        biometrics->available = false;
        makeRoot();
        const std::shared_ptr<LocalVaultService> vault = root->read(localVaultServiceProvider);
        const LocalVaultService::StillSignedIn signedIn = [] { return true; };
        ASSERT_TRUE(std::holds_alternative<VaultChanged>(
            test::waitFor(vault->enroll(QByteArray(32, 'k'), kPin, signedIn, false))));
    }

    // Ends the first frame by hand and waits until the model is idle, so a test does not type
    // while the opening is still at work.
    void open()
    {
        showScreen("LockScreen { objectName: \"screen\"; anchors.fill: parent }");
        frames->endFrame();
        ASSERT_TRUE(test::waitUntil([&] { return !model()->property("busy").toBool(); }));
    }
    // Types the PIN into the field and presses Enter.
    void enter(const QString& pin)
    {
        // The PIN goes in through the model, but Return is a real key press and needs the field to
        // have active focus.
        model()->setProperty("pin", pin);
        item("lockPinField")->forceActiveFocus();
        test::key(qml.view(), Qt::Key_Return);
    }
    bool idle() { return !model()->property("busy").toBool(); }
    // Makes wrong attempts without the screen. After each one the clock moves 700 seconds on, so
    // that a waiting time already set does not keep the next attempt from being counted.
    void failVaultDirectly(int times)
    {
        const std::shared_ptr<LocalVaultService> vault = root->read(localVaultServiceProvider);
        for (int i = 0; i < times; ++i) {
            test::waitFor(vault->unlockWithPin(QStringLiteral("000000")));
            advance(700);
        }
    }
};

TEST_F(LockScreenTest, TheFifthWrongPinShowsItsTextAndTheCountDown)
{
    open();
    EXPECT_EQ(text("lockTitle"), QStringLiteral("Tresor entsperren"));
    EXPECT_FALSE(item("lockBiometric")->isVisible());
    EXPECT_TRUE(item("lockPinField")->hasActiveFocus());
    // Four attempts here and one through the screen make five, the number at which the waiting
    // time starts.
    failVaultDirectly(4);
    enter(QStringLiteral("111111"));
    ASSERT_TRUE(test::waitUntil([&] { return idle() && !text("lockCountdown").isEmpty(); }));
    EXPECT_EQ(text("lockError"), QStringLiteral("Falscher PIN. Bitte erneut versuchen."));
    EXPECT_EQ(text("lockCountdown"), QStringLiteral("Zu viele Versuche – in 30s erneut."));
    EXPECT_TRUE(model()->property("pin").toString().isEmpty());
    EXPECT_FALSE(item("lockPinField")->isEnabled());
    EXPECT_FALSE(item("lockUnlock")->isEnabled());
    EXPECT_TRUE(item("lockForgot")->isEnabled());

    // Seconds are truncated; the count-down ends with the waiting time.
    advance(1);
    ASSERT_TRUE(
        test::waitUntil([&] { return text("lockCountdown") == QStringLiteral("Zu viele Versuche – in 29s erneut."); }));
    // One second has passed already; 29.5 more make 30.5, just beyond the 30 seconds of waiting.
    clock->set(clock->now().plus(std::chrono::milliseconds(29'500)));
    ASSERT_TRUE(test::waitUntil([&] { return text("lockCountdown").isEmpty(); }));
    EXPECT_TRUE(item("lockPinField")->isEnabled());
    EXPECT_TRUE(item("lockUnlock")->isEnabled());
}

TEST_F(LockScreenTest, OpeningDuringAWaitingTimeShowsTheCountDown)
{
    failVaultDirectly(4);
    // The fifth attempt is made without moving the clock afterwards, so its 30 seconds have just
    // begun. Ten seconds later the screen must show 20.
    test::waitFor(root->read(localVaultServiceProvider)->unlockWithPin(QStringLiteral("000000")));
    advance(10);
    open();
    ASSERT_TRUE(test::waitUntil([&] { return !text("lockCountdown").isEmpty(); }));
    EXPECT_EQ(text("lockCountdown"), QStringLiteral("Zu viele Versuche – in 20s erneut."));
    // The waiting time comes from the vault, not from an attempt on this screen, so there is no
    // error to show.
    EXPECT_TRUE(text("lockError").isEmpty());
}

TEST_F(LockScreenTest, DigitsOnlyAndAnEmptyFieldDoesNothing)
{
    open();
    EXPECT_EQ(pinDigits(QStringLiteral("12a3 4-5")), QStringLiteral("12345"));
    model()->setProperty("pin", QStringLiteral("9x9"));
    EXPECT_EQ(model()->property("pin").toString(), QStringLiteral("99"));
    enter(QString());
    EXPECT_TRUE(idle());
    EXPECT_TRUE(text("lockError").isEmpty());
    // Asked of the vault itself: the empty entry set no waiting time.
    EXPECT_FALSE(test::waitFor(root->read(localVaultServiceProvider)->attemptState()).until.has_value());
}

TEST_F(LockScreenTest, TheRightPinResumesTheClassDetailsFirstAndPushesTheTargetAfterTheFrame)
{
    open();
    auto target = std::make_shared<ResumeTarget>();
    target->location = QStringLiteral("/dashboard/quick-grading");
    target->classId = QStringLiteral("class-7");
    // The target is left in the store before unlocking, and the unlock picks it up. Both routes
    // below must carry this same object, so the first page can tell that another will follow.
    deviceLockStore().resumeTarget = target;
    inputs = RedirectInputs{.onboarded = true, .recoveryVerified = true, .sessionOpen = true};
    enter(kPin);
    ASSERT_TRUE(test::waitUntil([&] { return router->location() == QStringLiteral("/dashboard/class-details"); }));
    EXPECT_TRUE(closer->dekZeroed);
    EXPECT_EQ(resumeTargetIn(router->leaf()->extra()), target);
    // The second route waits for the frame's end, so class details lies beneath quick grading when
    // that is pushed.
    frames->endFrame();
    ASSERT_TRUE(test::waitUntil([&] { return router->location() == QStringLiteral("/dashboard/quick-grading"); }));
    EXPECT_EQ(resumeTargetIn(router->leaf()->extra()), target);
}

TEST_F(LockScreenTest, HidingTheAppWhileTheSessionOpensKeepsTheScreen)
{
    open();
    // Has to be set before the PIN is entered, or the unlock could finish before the app is
    // hidden.
    closer->holdUnlock = true;
    enter(kPin);
    ASSERT_TRUE(test::waitUntil([&] { return model()->property("busy").toBool(); }));
    // Being busy is not enough: the app must be hidden while an unlock is counted as in flight.
    // Once released, that unlock ends as a refusal although the PIN was right.
    ASSERT_TRUE(test::waitUntil([&] { return deviceLockStore().unlocksInFlight > 0; }));
    root->notifier(deviceLockControllerProvider)->noteBackgrounded();
    closer->holdUnlock = false;
    ASSERT_TRUE(test::waitUntil([&] { return idle(); }));
    EXPECT_EQ(text("lockError"), QStringLiteral("Die App wurde verlassen, bevor sie entsperrt war."));
    EXPECT_TRUE(model()->property("pin").toString().isEmpty());
}

TEST_F(LockScreenTest, TheTenthWrongPinLeavesForTheLoginWithTheResetToast)
{
    open();
    // Nine attempts here and one through the screen make the tenth, which resets the lock instead
    // of starting another wait.
    failVaultDirectly(9);
    enter(QStringLiteral("111111"));
    ASSERT_TRUE(test::waitUntil([&] { return router->location() == QStringLiteral("/login"); }));
    EXPECT_EQ(toast(), QStringLiteral("Zu viele Fehlversuche – die Geräte-Sperre wurde zurückgesetzt. Melde dich neu "
                                      "an; deine Daten bleiben auf dem Gerät."));
}

TEST_F(LockScreenTest, AnUnreadableVaultFailsEveryUnlockAndForgettingThePinLeadsToTheLogin)
{
    for (auto it = keychain->items.begin(); it != keychain->items.end(); ++it) {
        // The keychain's keys are pairs, and the second part names the item. The vault's entry
        // alone is replaced, by text that does not parse as JSON.
        if (it.key().second == QStringLiteral("lock_vault")) {
            it->value = QStringLiteral("{kaputt");
        }
    }
    // A new container builds a new vault service, which has to read the damaged entry; the old one
    // was set up from the intact enrolment.
    root.reset();
    makeRoot();
    open();
    // The second try must fail just like the first, with the same text, though the PIN is the
    // right one.
    for (int attempt = 0; attempt < 2; ++attempt) {
        enter(kPin);
        ASSERT_TRUE(test::waitUntil([&] { return idle(); }));
        EXPECT_EQ(text("lockError"), QStringLiteral("Entsperren fehlgeschlagen."));
    }
    test::click(item("lockForgot"));
    ASSERT_TRUE(test::waitUntil([&] { return inWindow("dialogConfirm") != nullptr; }));
    qml.render();
    test::click(inWindow("dialogConfirm"));
    ASSERT_TRUE(test::waitUntil([&] { return router->location() == QStringLiteral("/login"); }));
    EXPECT_FALSE(root->read(localVaultServiceProvider)->isLockEnabled());
}

}  // namespace
}  // namespace sorvantik
