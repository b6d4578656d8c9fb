/*
 * Drives the login, key setup, recovery check and recovery rotation screens as a user would,
 * against a running account server. A test creates its account, loads a screen with show(), sets
 * properties and invokes methods on the model by name, then waits for a recorded location, for the
 * busy flag to fall or for a toast. One view is held at a time and show() replaces it, so the
 * model has to be fetched again from the new screen. The view's scope points to a container it
 * does not own and must let go of it before either is taken down.
 */
#include "app/core/auth/recovery_gate_providers.h"
#include "app/core/auth/sign_in/tests/sign_in_fixture.h"
#include "app/core/network/failures/unauthorized_exception.h"
#include "app/core/presentation/toast/toast_controller.h"
#include "app/core/providers/provider_scope.h"
#include "app/core/providers/theme_providers.h"
#include "app/core/services/onboarding_store.h"
#include "app/core/session/user_status.h"
#include "tests/support/qml_view.h"
#include "tests/support/wait_until.h"

// Declared outside the namespace because the registration functions that Qt generates for a QML
// module are global; declared inside, these would be other functions and the link would fail.
void qml_register_types_Sorvantik_Account();
void qml_register_types_Sorvantik_Providers();

namespace sorvantik {
namespace {

// Taking the address is enough: the reference makes the linker keep the registration code of a
// statically linked module, without which the QML imports below would not resolve.
[[maybe_unused]] const auto linkAccountTypes = &qml_register_types_Sorvantik_Account;
[[maybe_unused]] const auto linkProviderTypes = &qml_register_types_Sorvantik_Providers;

const QString kTeacher = QStringLiteral("lehrerin@schule.example");

// The account screens over the real sign-in services and the account server on an ephemeral
// port (cheap key derivation).
class AccountScreensEndToEndTest : public test::SignInTest
{
protected:
    // Goes from the user to the used: the scope drops its container, then the view is destroyed,
    // and the base fixture is torn down last.
    void TearDown() override
    {
        // Covers a test that ended before its first show() (no view) and a load that failed (no
        // root item).
        if (auto* scope = qml && qml->root() ? qobject_cast<ProviderScope*>(qml->root()) : nullptr) {
            scope->setContainer(nullptr);
        }
        qml.reset();
        SignInTest::TearDown();
    }

    // Wraps the element in a ProviderScope and returns the model of the item named "screen", so
    // the element must carry that objectName. Without a container the root container is used.
    QObject* show(const QByteArray& element, Container* container = nullptr)
    {
        // The new view is built before the assignment destroys the old one, so the old scope is
        // detached first and does not react while both exist.
        if (qml) {
            qobject_cast<ProviderScope*>(qml->root())->setContainer(nullptr);
        }
        qml = std::make_unique<test::QmlView>(QSize(900, 900));
        EXPECT_TRUE(qml->load("import QtQuick\nimport Sorvantik.Providers\nimport Sorvantik.Account\nProviderScope {\n"
                              + element + "\n}\n"));
        qobject_cast<ProviderScope*>(qml->root())->setContainer(container ? container : &root());
        qml->render();
        return test::findItem(qml->root(), QStringLiteral("screen"))->property("model").value<QObject*>();
    }
    bool navigatedTo(const QString& location)
    {
        // Searches the whole record rather than its last entry: a location visited earlier in the
        // test satisfies the wait at once unless the record was cleared.
        return test::waitUntil([&] { return navigator->locations.contains(location); }, 20000);
    }

    QString text(const char* name)
    {
        return test::findItem(qml->root(), QString::fromLatin1(name))->property("text").toString();
    }

    // Null until the first show(); a pointer because a new view is built for each screen.
    std::unique_ptr<test::QmlView> qml;
};

// Follows one account through login, key setup, revocation and the next login. The steps build on
// each other, so the navigations are asserted and a miss ends the test.
TEST_F(AccountScreensEndToEndTest, AKeylessAccountIsSetUpByTheTypedWordsAndARevokedDeviceSeesItsNotice)
{
    const QString accountId = addKeylessAccount(kTeacher);
    QObject* login = show("LoginScreen { objectName: \"screen\"; anchors.fill: parent }");
    // The sign-in has to succeed although the address is typed with blanks around it.
    login->setProperty("email", QStringLiteral("  ") + kTeacher + QStringLiteral(" "));
    login->setProperty("password", test::kTeacherPassword);
    QMetaObject::invokeMethod(login, "submit");
    // One sign-in at a time.
    EXPECT_TRUE(login->property("loading").toBool());
    QMetaObject::invokeMethod(login, "submit");
    ASSERT_TRUE(navigatedTo(QStringLiteral("/crypto-bootstrap")))
        << login->property("errorText").toString().toStdString();

    QObject* setup = show("CryptoBootstrapScreen { objectName: \"screen\"; anchors.fill: parent }");
    // Read without waiting: the words must be there once show() has rendered the screen.
    ASSERT_TRUE(setup->property("ready").toBool());
    const QString words = setup->property("words").toString();
    EXPECT_EQ(words.split(QLatin1Char(' ')).size(), 12);
    setup->setProperty("noted", true);
    QMetaObject::invokeMethod(setup, "showVerification");
    // Case counts here, unlike in the recovery check and the rotation, which accept the words in
    // capitals. White space at the ends is forgiven, as the next input shows.
    setup->setProperty("typed", words.toUpper());
    EXPECT_FALSE(setup->property("canFinish").toBool());
    setup->setProperty("typed", QStringLiteral("\n ") + words + QStringLiteral("  "));
    ASSERT_TRUE(setup->property("canFinish").toBool());
    QMetaObject::invokeMethod(setup, "finish");
    ASSERT_TRUE(navigatedTo(QStringLiteral("/onboarding")));
    EXPECT_FALSE(root().read(onboardingStoreProvider)->isCompleted());
    // Once setup is finished the words are no longer held in memory.
    EXPECT_FALSE(bootstrap()->words().has_value());
    // The words typed back were the one-time check: the server holds them as verified, and the
    // gate does not ask for them again.
    EXPECT_TRUE(root().read(recoveryVerifiedStoreProvider)->isVerified());
    // Asks the server itself, since the store read above could hold a value that was only set
    // locally.
    const std::optional<nlohmann::ordered_json> status = test::waitFor(root().read(userApiProvider)->getUserStatus());
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(UserStatus::fromStatusMap(*status).recoveryVerified);

    // An operator signs this device out; the next request ends the sign-in.
    server().adminOk("POST", QStringLiteral("/admin/accounts/%1/revoke").arg(accountId),
                     {{"scope", "all"}, {"detail", "session_revoked_device"}});
    // Whether this request throws is not the point; the sign-in ending is seen by the navigation
    // below. Another kind of exception would still fail the test.
    try {
        test::waitFor(root().read(userApiProvider)->getUserStatus());
    } catch (const UnauthorizedException&) {
    }
    ASSERT_TRUE(navigatedTo(QStringLiteral("/login?reason=revoked_device")));
    // The router hands the reason of the location to the screen.
    QObject* again = show("LoginScreen { objectName: \"screen\"; anchors.fill: parent }");
    again->setProperty("reason", QStringLiteral("revoked_device"));
    EXPECT_EQ(again->property("notice"),
              QStringLiteral("Dieses Gerät wurde über die Kontoverwaltung abgemeldet. Deine Daten bleiben erhalten – "
                             "melde dich einfach neu an."));
    EXPECT_TRUE(again->property("noticeIsRevocation").toBool());
}

// After a sign-out the login screen finds the last sign-in's result still held. Its scope
// hands the value again when its container changes; that must not lead back to the dashboard.
TEST_F(AccountScreensEndToEndTest, ALoginScreenShownAfterASignInDoesNotActOnItsResult)
{
    addAccountWithKeys(test::kTeacherEmail,
                       QStringLiteral("abandon abandon abandon abandon abandon abandon abandon abandon abandon "
                                      "abandon abandon about"),
                       true);
    // Signs in through the controller, not the screen, so that the result is already there when
    // the login screen is created.
    test::waitFor(authController()->login(test::kTeacherEmail, test::kTeacherPassword));
    // Drops what the sign-in itself recorded; whatever is found at the end comes from the screen.
    navigator->locations.clear();
    show("LoginScreen { objectName: \"screen\"; anchors.fill: parent }");
    auto* scope = qobject_cast<ProviderScope*>(qml->root());
    // Lives in the test body and is gone before TearDown runs, so the scope has to be back on the
    // root container by then.
    Container other(std::vector<Override>{});
    scope->setContainer(&other);
    scope->setContainer(&root());
    qml->render();
    EXPECT_TRUE(navigator->locations.isEmpty()) << navigator->locations.join(u' ').toStdString();
}

TEST_F(AccountScreensEndToEndTest, TheWordsAreCheckedOnceAndRenewedAfterThePassword)
{
    const QString words =
        QStringLiteral("abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon about");
    // A valid phrase of twelve words too, so it passes the format check and fails only on the
    // comparison with the account.
    const QString otherWords =
        QStringLiteral("legal winner thank year wave sausage worth useful legal winner thank yellow");
    addAccountWithKeys(test::kTeacherEmail, words, true);
    test::waitFor(authController()->login(test::kTeacherEmail, test::kTeacherPassword));
    ASSERT_TRUE(openSession());

    QObject* check = show("RecoveryCheckScreen { objectName: \"screen\"; anchors.fill: parent }");
    // Runs one check and returns its error text, empty on success. The wait relies on check()
    // raising busy before it returns; otherwise it would end before the check had begun.
    const auto checked = [&](const QString& typed) {
        check->setProperty("words", typed);
        QMetaObject::invokeMethod(check, "check");
        EXPECT_TRUE(test::waitUntil([&] { return !check->property("busy").toBool(); }, 20000));
        // The check had the words: the field is empty, whatever it came to.
        EXPECT_TRUE(check->property("words").toString().isEmpty());
        return check->property("errorText").toString();
    };
    EXPECT_EQ(checked(QStringLiteral("abandon abandon")),
              QStringLiteral("Das ist keine gültige 12-Wort-Folge – prüfe Schreibweise und Anzahl."));
    EXPECT_EQ(checked(otherWords),
              QStringLiteral("Die Wörter stimmen nicht mit deinem Konto überein – prüfe die Reihenfolge."));
    EXPECT_EQ(checked(QStringLiteral("  ") + words.toUpper() + QStringLiteral("\n")), QString());
    ASSERT_TRUE(navigatedTo(QStringLiteral("/dashboard")));

    // Runs over the container of the open session instead of the root. show() takes a plain
    // pointer and no ownership, so the session must stay open while the screen is up.
    QObject* rotation =
        show("RecoveryRotationScreen { objectName: \"screen\"; anchors.fill: parent }", openSession().get());
    const auto settle = [&] { return test::waitUntil([&] { return !rotation->property("busy").toBool(); }, 20000); };
    rotation->setProperty("password", QStringLiteral("falsches Passwort"));
    QMetaObject::invokeMethod(rotation, "proceed");
    ASSERT_TRUE(settle());
    EXPECT_EQ(rotation->property("errorText"), QStringLiteral("Das Passwort ist nicht korrekt."));
    // A wrong password leaves the phase where it was, so the next attempt can start from the same
    // screen.
    EXPECT_EQ(rotation->property("phase"), QStringLiteral("auth"));

    rotation->setProperty("password", test::kTeacherPassword);
    QMetaObject::invokeMethod(rotation, "proceed");
    ASSERT_TRUE(settle());
    ASSERT_EQ(rotation->property("phase"), QStringLiteral("show"));
    const QVariantList tiles = rotation->property("tiles").toList();
    ASSERT_EQ(tiles.size(), 12);
    EXPECT_EQ(tiles[0].toMap()[QStringLiteral("number")], QStringLiteral("1. "));
    // The model has no property with the whole phrase, so it is put together from the tiles, which
    // are in order.
    QStringList fresh;
    for (const QVariant& tile : tiles) {
        fresh.append(tile.toMap()[QStringLiteral("word")].toString());
    }
    // Going from "show" to "confirm" needs no request, hence no settle() before the phase is read.
    QMetaObject::invokeMethod(rotation, "proceed");
    EXPECT_EQ(rotation->property("phase"), QStringLiteral("confirm"));
    QMetaObject::invokeMethod(rotation, "showAgain");
    // Going back shows the same words; a new set here would make those already written down
    // useless.
    EXPECT_EQ(rotation->property("tiles").toList(), tiles);
    QMetaObject::invokeMethod(rotation, "proceed");

    // Another order: refused without a request.
    QStringList swapped = fresh;
    swapped.swapItemsAt(0, 1);
    rotation->setProperty("typed", swapped.join(QLatin1Char(' ')));
    QMetaObject::invokeMethod(rotation, "proceed");
    EXPECT_FALSE(rotation->property("busy").toBool());
    EXPECT_EQ(rotation->property("errorText"),
              QStringLiteral("Die Eingabe stimmt nicht mit den neuen Wörtern überein – prüfe die Reihenfolge."));

    // Capitals, a leading blank and two blanks with a line break between words are all accepted:
    // the typed words are normalised before the comparison, but their order still counts.
    rotation->setProperty("typed", QStringLiteral(" ") + fresh.join(QStringLiteral("  \n")).toUpper());
    QMetaObject::invokeMethod(rotation, "proceed");
    // The activation has the password and the words now: neither stays in the screen.
    EXPECT_TRUE(rotation->property("password").toString().isEmpty());
    EXPECT_TRUE(rotation->property("typed").toString().isEmpty());
    // Success is read from the toast, which belongs to the process-wide controller and not to the
    // screen. On a timeout the model's error text is printed.
    ASSERT_TRUE(test::waitUntil(
        [&] {
            const auto& toast = ToastController::instance().current();
            return toast
                   && toast->message
                          == QStringLiteral("Neue Wiederherstellungs-Wörter aktiv – die alten sind ungültig.");
        },
        20000))
        << rotation->property("errorText").toString().toStdString();
}

}  // namespace
}  // namespace sorvantik
