/*
 * Loads the account screens, dialog parts and banners one after another in the fixture's single
 * view and expects no QML warning from them. The cases share one root container, and the scope is
 * detached after each so that the next load starts clean.
 */
#include "app/features/account/tests/account_screen_fixture.h"

void qml_register_types_Sorvantik_Account();
void qml_register_types_Sorvantik_AccountBanner();
void qml_register_types_Sorvantik_Providers();

namespace sorvantik {
namespace {

[[maybe_unused]] const auto linkAccountTypes = &qml_register_types_Sorvantik_Account;
[[maybe_unused]] const auto linkBannerTypes = &qml_register_types_Sorvantik_AccountBanner;
[[maybe_unused]] const auto linkProviderTypes = &qml_register_types_Sorvantik_Providers;

// Adds nothing to the fixture; it gives the suite its own name in the test output.
class AccountQmlSmokeTest : public test::AccountScreenFixture
{
};

// Every QML file of the account screens and banners loads without a single warning (the view
// fails the test on any).
TEST_F(AccountQmlSmokeTest, EveryFileLoadsWithoutWarnings)
{
    struct Case
    {
        // The QML module to import for the element, as the banners live in a module of their own.
        const char* module;
        const char* element;
    };
    const Case cases[] = {
        {"Sorvantik.Account", "LockScreen { anchors.fill: parent }"},
        {"Sorvantik.Account", "LoginScreen { anchors.fill: parent }"},
        {"Sorvantik.Account", "CryptoBootstrapScreen { anchors.fill: parent }"},
        {"Sorvantik.Account", "PasswordRecoveryScreen { anchors.fill: parent }"},
        {"Sorvantik.Account", "RecoveryKeyScreen { anchors.fill: parent }"},
        {"Sorvantik.Account", "RecoveryCheckScreen { anchors.fill: parent }"},
        {"Sorvantik.Account", "RecoveryRotationScreen { anchors.fill: parent }"},
        {"Sorvantik.Account", "LockSettingsSection { width: 600 }"},
        {"Sorvantik.Account", "AccountFormPage { anchors.fill: parent }"},
        {"Sorvantik.Account", "WordGrid { width: 400; tiles: [{number: \"1. \", word: \"apfel\"}] }"},
        {"Sorvantik.Account", "PinDialogContent { width: 400 }"},
        {"Sorvantik.Account", "PinDialogActions { width: 400 }"},
        {"Sorvantik.Account", "ChangePasswordContent { width: 400 }"},
        {"Sorvantik.Account", "ChangePasswordActions { width: 400 }"},
        {"Sorvantik.AccountBanner", "AccessBanner { width: 600 }"},
        {"Sorvantik.AccountBanner", "DecryptNoticeBanner { width: 600 }"},
        {"Sorvantik.AccountBanner", "ConsentDialogContent { width: 500 }"},
        {"Sorvantik.AccountBanner", "ConsentDialogActions { width: 500 }"},
    };
    // Made once up front; showScreen() finds it and does not build another per case.
    makeRoot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        showScreen(QByteArray(c.element), QByteArray(c.module));
        // The fake scheduler ends a frame only when told to. The second render then draws what
        // that changed, so warnings from late updates are caught as well.
        frames->endFrame();
        qml.render();
        // Taken inside the loop so that a warning is reported under the element that caused it.
        const QStringList warnings = qml.takeWarnings();
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
        // The next load replaces this scope, and TearDown detaches just the one loaded last.
        qobject_cast<ProviderScope*>(qml.root())->setContainer(nullptr);
    }
}

}  // namespace
}  // namespace sorvantik
