/*
 * Checks the settings for the device lock on two levels. Plain tests feed the rules directly:
 * which toast follows a vault's outcome, when a new PIN is accepted and which auto-lock choice
 * stands for a delay. View tests then click through the section and its PIN dialog, and compare
 * what the screen says with what the vault holds. The dialog is reused for entering the current
 * PIN and for choosing a new one, so helpers wait for it to appear and to vanish between steps.
 */
#include "app/core/providers/neighbour_providers.h"
#include "app/features/account/lock/lock_settings_model.h"
#include "app/features/account/lock/pin_dialog.h"
#include "app/features/account/tests/account_screen_fixture.h"
#include "packages/injection/provider_kinds.h"

namespace sorvantik {
namespace {

TEST(LockSettingsRulesTest, OutcomesAndTheirToasts)
{
    // Fixed so that the remaining time comes from the table alone: an end 12,700 ms ahead is shown
    // as 12 seconds, and one 300 ms ahead would truncate to 0 and is raised to 1.
    const Instant now = Instant::fromEpochMillis(5'000'000);
    struct Case
    {
        const char* name;
        VaultChange outcome;
        std::optional<QString> toast;
    };
    const Case cases[] = {
        {"changed", VaultChanged{}, std::nullopt},
        {"failed", VaultChangeFailed{}, QStringLiteral("Die Geräte-Sperre ließ sich nicht sicher speichern.")},
        {"locked out, seconds truncated", VaultChangeRefused{LockedOut{now.plus(std::chrono::milliseconds(12'700))}},
         QStringLiteral("Zu viele Versuche: in 12s erneut.")},
        {"locked out, at least one second", VaultChangeRefused{LockedOut{now.plus(std::chrono::milliseconds(300))}},
         QStringLiteral("Zu viele Versuche: in 1s erneut.")},
        {"wiped", VaultChangeRefused{VaultWiped{}},
         QStringLiteral("Zu viele Fehlversuche: Die Geräte-Sperre ist zurückgesetzt; beim nächsten Start meldest du "
                        "dich neu an.")},
        {"no vault", VaultChangeRefused{NoVault{}}, QStringLiteral("Die Geräte-Sperre war nicht mehr eingerichtet.")},
        {"wrong pin", VaultChangeRefused{WrongPin{}}, QStringLiteral("Falscher PIN.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lockChangeError(c.outcome, now), c.toast);
    }
}

TEST(LockSettingsRulesTest, NewPinChecksAndAutoLockChoices)
{
    EXPECT_EQ(newPinError(QStringLiteral("12345"), QStringLiteral("12345")), QStringLiteral("Mindestens 6 Ziffern."));
    // Too short and unequal at once: the length is reported first.
    EXPECT_EQ(newPinError(QStringLiteral("12345"), QStringLiteral("99999")), QStringLiteral("Mindestens 6 Ziffern."));
    EXPECT_EQ(newPinError(QStringLiteral("123456"), QStringLiteral("123457")),
              QStringLiteral("Die PINs stimmen nicht überein."));
    EXPECT_EQ(newPinError(QStringLiteral("123456"), QStringLiteral("123456")), std::nullopt);
    // 0, 60, 300 and 900 seconds are the choices on offer, at index 0 to 3. Any other delay tried
    // here, 120 or a negative one, falls back to index 1, one minute.
    const std::pair<int, int> choices[] = {{0, 0}, {60, 1}, {300, 2}, {900, 3}, {120, 1}, {-5, 1}};
    for (const auto& [seconds, index] : choices) {
        EXPECT_EQ(autoLockIndexFor(seconds), index) << seconds;
    }
}

class LockSettingsViewTest : public test::AccountScreenFixture
{
protected:
    // Supplies what a signed-in session would otherwise provide, a key of 32 bytes and a session
    // life, since these tests do not sign in.
    std::vector<Override> extraOverrides() override
    {
        return {
            dekProvider.overrideWithValue(std::make_shared<const SecretBytes>(QByteArray(32, 'd'))),
            sessionLifeProvider.overrideWithValue(std::make_shared<SessionLife>()),
        };
    }
    void open()
    {
        // Set before the section is shown, so that it opens with biometrics unavailable.
        biometrics->available = false;
        showScreen("LockSettingsSection { objectName: \"screen\"; width: 600 }");
        qml.view().requestActivate();
    }
    // Adds to what the field already holds and does not clear it. A digit's distance from '0' is
    // added to Key_0, so '7' becomes Key_7; this works for the digits 0 to 9 alone. An empty
    // string merely moves the focus.
    void typeDigits(QQuickItem* field, const QString& digits)
    {
        field->forceActiveFocus();
        for (const QChar c : digits) {
            test::key(qml.view(), Qt::Key_0 + (c.unicode() - '0'));
        }
    }
    // The button may be missing or hidden while the dialog is closed, so both are asked.
    bool dialogShown() { return inWindow("pinDialogConfirm") != nullptr && inWindow("pinDialogConfirm")->isVisible(); }
    // The frame after the wait gives the dialog its layout before anything is clicked in it.
    void waitDialog()
    {
        ASSERT_TRUE(test::waitUntil([&] { return dialogShown(); }));
        qml.render();
    }
    void answerNewPin(const QString& pin, const QString& repeat)
    {
        typeDigits(inWindow("pinDialogPin"), pin);
        typeDigits(inWindow("pinDialogRepeat"), repeat);
        test::click(inWindow("pinDialogConfirm"));
    }
    // Turns the lock on through the dialog, as the starting point for tests that change or disable
    // it. A failed check here ends the helper and not the calling test.
    void enableWith(const QString& pin)
    {
        test::click(item("lockSwitch"));
        waitDialog();
        answerNewPin(pin, pin);
        ASSERT_TRUE(test::waitUntil([&] { return model()->property("lockEnabled").toBool(); }));
        // The closed dialog is gone before the next click.
        ASSERT_TRUE(test::waitUntil([&] { return inWindow("pinDialogConfirm") == nullptr; }));
        qml.render();
    }
};

TEST_F(LockSettingsViewTest, EnablingRefusesShortAndUnequalPinsAndEnrolsWithPinOnly)
{
    open();
    EXPECT_FALSE(item("lockChangePin")->isVisible());
    test::click(item("lockSwitch"));
    waitDialog();
    answerNewPin(QStringLiteral("12345"), QStringLiteral("12345"));
    EXPECT_EQ(inWindow("pinDialogError")->property("text"), QStringLiteral("Mindestens 6 Ziffern."));
    EXPECT_TRUE(dialogShown());
    // The refused dialog kept its fields, so this adds to 12345: the PIN becomes 123456 and the
    // repeat 1234567. Both are long enough now, which leaves the difference as the fault.
    answerNewPin(QStringLiteral("6"), QStringLiteral("67"));
    EXPECT_EQ(inWindow("pinDialogError")->property("text"), QStringLiteral("Die PINs stimmen nicht überein."));
    // Both fields now read 123456.
    typeDigits(inWindow("pinDialogRepeat"), QString());
    inWindow("pinDialogRepeat")->forceActiveFocus();
    // Two steps back take the repeat from 1234567 to 12345, and the 6 typed next makes it 123456,
    // equal to the PIN.
    test::key(qml.view(), Qt::Key_Backspace);
    test::key(qml.view(), Qt::Key_Backspace);
    typeDigits(inWindow("pinDialogRepeat"), QStringLiteral("6"));
    test::click(inWindow("pinDialogConfirm"));
    ASSERT_TRUE(test::waitUntil([&] { return model()->property("lockEnabled").toBool(); }));
    EXPECT_EQ(toast(), QStringLiteral("Gerätesperre aktiviert."));
    const std::shared_ptr<LocalVaultService> vault = root->read(localVaultServiceProvider);
    // The vault is asked as well as the model, since the switch could show a lock that was not
    // stored.
    EXPECT_TRUE(vault->isLockEnabled());
    EXPECT_FALSE(vault->isBiometricEnabled());
    qml.render();
    EXPECT_TRUE(item("lockChangePin")->isVisible());
    // Biometrics are not available here: the switch is off and disabled, with its subtitle.
    EXPECT_FALSE(item("lockBiometricSwitch")->isEnabled());
    EXPECT_EQ(model()->property("biometricSubtitle"),
              QStringLiteral("Am Gerät nicht verfügbar oder nicht eingerichtet."));
}

TEST_F(LockSettingsViewTest, AWrongCurrentPinIsRefused)
{
    open();
    enableWith(QStringLiteral("123456"));
    test::click(item("lockChangePin"));
    waitDialog();
    typeDigits(inWindow("pinDialogPin"), QStringLiteral("999999"));
    test::click(inWindow("pinDialogConfirm"));
    // The wrong current PIN is not refused at this point: the dialog goes on to ask for the new
    // one. The visible repeat field tells this second step from the first, which uses the same PIN
    // field.
    ASSERT_TRUE(test::waitUntil(
        [&] { return inWindow("pinDialogRepeat") != nullptr && inWindow("pinDialogRepeat")->isVisible(); }));
    qml.render();
    answerNewPin(QStringLiteral("654321"), QStringLiteral("654321"));
    ASSERT_TRUE(test::waitUntil([&] { return toast() == QStringLiteral("Falscher PIN."); }));
    const std::shared_ptr<LocalVaultService> vault = root->read(localVaultServiceProvider);
    // The old PIN still opens the vault, so the refused change left it as it was.
    EXPECT_TRUE(std::holds_alternative<VaultOpened>(test::waitFor(vault->unlockWithPin(QStringLiteral("123456")))));
}

TEST_F(LockSettingsViewTest, AnUnofferedDelayShowsOneMinuteUntilAnotherIsChosen)
{
    // The vault is enrolled and given its delay before the section opens, so the section meets a
    // stored value that it does not offer.
    makeRoot();
    const std::shared_ptr<LocalVaultService> vault = root->read(localVaultServiceProvider);
    const LocalVaultService::StillSignedIn signedIn = [] { return true; };
    test::waitFor(vault->enroll(QByteArray(32, 'k'), QStringLiteral("123456"), signedIn, false));
    test::waitFor(vault->setGraceSeconds(120));
    open();
    QQuickItem* choice = item("lockAutoLock");
    ASSERT_TRUE(choice->isVisible());
    EXPECT_EQ(choice->property("displayText"), QStringLiteral("Nach 1 Minute"));
    // Showing one minute must not store one minute: the 120 seconds stay until the user makes a
    // choice.
    EXPECT_EQ(vault->graceSeconds(), 120);
    // Index 2 stands for 300 seconds, which the vault must hold once the text has changed.
    QMetaObject::invokeMethod(model(), "chooseAutoLock", Q_ARG(int, 2));
    ASSERT_TRUE(test::waitUntil([&] { return choice->property("displayText") == QStringLiteral("Nach 5 Minuten"); }));
    EXPECT_EQ(vault->graceSeconds(), 300);
}

TEST_F(LockSettingsViewTest, DisablingWithTheRightPinTurnsTheLockOff)
{
    open();
    enableWith(QStringLiteral("123456"));
    // The click on the switch does not turn the lock off by itself; it asks for the current PIN,
    // and the lock goes once that is confirmed.
    test::click(item("lockSwitch"));
    waitDialog();
    typeDigits(inWindow("pinDialogPin"), QStringLiteral("123456"));
    test::click(inWindow("pinDialogConfirm"));
    ASSERT_TRUE(test::waitUntil([&] { return !model()->property("lockEnabled").toBool(); }));
    EXPECT_EQ(toast(), QStringLiteral("Gerätesperre deaktiviert."));
    EXPECT_FALSE(root->read(localVaultServiceProvider)->isLockEnabled());
}

}  // namespace
}  // namespace sorvantik
