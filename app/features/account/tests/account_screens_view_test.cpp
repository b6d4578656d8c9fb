/*
 * Drives the account screens (login, password recovery, key set-up, password change) as a user
 * would and checks the texts, focus, toasts and routes that follow. A test shows a screen from a
 * one-line QML snippet, then reaches its controls by object name and its state through the
 * screen's model; both views of a value are compared where they could drift apart. Preferences,
 * overrides and a pending key set-up have to be in place before the screen is shown, because the
 * screen reads them as it opens. Tests that submit with valid input use a transport that fails
 * each request, so the attempt runs its course and ends in the error state. Loops that show
 * several screens detach the old screen's provider scope at the end of each pass.
 */
#include "app/core/auth/sign_in/crypto_bootstrap_service.h"
#include "app/core/auth/sign_in/sign_in_providers.h"
#include "app/core/network/failures/http_client_exception.h"
#include "app/core/providers/api_providers.h"
#include "app/core/database/app_database.h"
#include "app/core/database/connection/db_connection.h"
#include "app/features/account/change_password_dialog.h"
#include "app/features/account/login_screen_model.h"
#include "packages/observability/fire_in_session.h"
#include "app/features/account/tests/account_screen_fixture.h"

#include <QCoroTimer>
#include <QTest>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <utility>

void qml_register_types_Sorvantik_Account();
void qml_register_types_Sorvantik_Providers();

namespace sorvantik {
namespace {

// Taking the address makes the symbol needed at link time, so the object file with the QML type
// registration is not left out when it comes from a static library. Nothing is called through this
// pointer.
[[maybe_unused]] const auto linkAccountTypes = &qml_register_types_Sorvantik_Account;
[[maybe_unused]] const auto linkProviderTypes = &qml_register_types_Sorvantik_Providers;

class AccountScreensViewTest : public test::AccountScreenFixture
{
protected:
    // Stands in for typing: setting the property alone changes what the field shows, but Qt Quick
    // Controls emits textEdited for user edits and not for a text set from code. Emitting it by
    // hand runs the handler that carries the text into the model. A test that skipped this would
    // submit an empty model behind a filled field.
    void fill(const char* name, const QString& text)
    {
        QQuickItem* field = item(name);
        field->setProperty("text", text);
        // A TextArea has no textEdited: it writes through its textChanged.
        if (field->metaObject()->indexOfSignal("textEdited()") >= 0) {
            QMetaObject::invokeMethod(field, "textEdited");
        }
    }
};

TEST_F(AccountScreensViewTest, LoginShowsTheNoticeOfItsReason)
{
    // The two flags are independent: "signed_out" shows a notice without being a revocation, while
    // an unknown reason and a missing one show nothing at all.
    struct Case
    {
        QString reason;
        bool shown;
        bool revocation;
    };
    const Case cases[] = {
        {QStringLiteral("revoked_all"), true, true},
        {QStringLiteral("signed_out"), true, false},
        {QStringLiteral("unbekannt"), false, false},
        {QString(), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason.toStdString());
        showScreen("LoginScreen { objectName: \"screen\"; anchors.fill: parent }");
        model()->setProperty("reason", c.reason);
        qml.render();
        EXPECT_EQ(item("loginNotice")->isVisible(), c.shown);
        EXPECT_EQ(model()->property("noticeIsRevocation").toBool(), c.revocation);
        // A reason without a text yields an empty optional, which becomes an empty string here, so
        // the same line also checks that a hidden notice holds no leftover text.
        EXPECT_EQ(text("loginNoticeText"), loginReasonText(c.reason).value_or(QString()));
        // The scope lets go of its container before the next pass shows another screen.
        qobject_cast<ProviderScope*>(qml.root())->setContainer(nullptr);
    }
}

TEST_F(AccountScreensViewTest, LoginWithABlankEmailAsksForBothAndStartsNothing)
{
    // Has to be stored before the screen is shown, since the e-mail field is filled in from it on
    // opening.
    test::waitFor(prefs->write(PrefKeys::lastLoggedInUser, QStringLiteral("zuletzt@schule.de")));
    showScreen("LoginScreen { objectName: \"screen\"; anchors.fill: parent }");
    EXPECT_EQ(text("loginEmail"), QStringLiteral("zuletzt@schule.de"));
    EXPECT_TRUE(text("loginCreateHint").startsWith(QStringLiteral("Konto erstellen auf ")));
    EXPECT_TRUE(text("loginBuild").startsWith(QStringLiteral("build ")));
    // "build " takes 6 of the 13 characters, so exactly 7 are left for the build's mark.
    EXPECT_EQ(text("loginBuild").size(), 13);
    // Checked while nothing loads: the progress indicator's parent keeps its height of 40 when
    // idle, so the controls below need not move when a sign-in starts.
    EXPECT_EQ(item("loginProgress")->parentItem()->height(), 40);
    // Three spaces must count as no e-mail. The password is filled in, which leaves the blank
    // e-mail as the one reason for the refusal.
    fill("loginEmail", QStringLiteral("   "));
    fill("loginPassword", QStringLiteral("geheim123"));
    test::click(item("loginSubmit"));
    EXPECT_EQ(toast(), QStringLiteral("Bitte E-Mail und Passwort eingeben."));
    EXPECT_FALSE(model()->property("loading").toBool());
    // The refusal is told by the toast alone; the error text in the form stays empty.
    EXPECT_TRUE(text("loginError").isEmpty());
}

// The local database's opening (a check over the whole file) runs while the password is typed, not
// beside the key derivation after "Einloggen"; the e-mail filled in from the last sign-in starts
// nothing.
TEST_F(AccountScreensViewTest, TypingThePasswordOpensTheLocalDatabaseBeforeTheSignIn)
{
    test::waitFor(prefs->write(PrefKeys::lastLoggedInUser, QStringLiteral("zuletzt@schule.de")));
    showScreen("LoginScreen { objectName: \"screen\"; anchors.fill: parent }");
    const auto database = root->read(tableAccessProvider);
    // The frame gives the filled-in e-mail its chance to start something, so the closed connection
    // below means more than that the screen is new.
    qml.render();
    EXPECT_FALSE(database->connection().isOpen());
    fill("loginPassword", QStringLiteral("g"));
    // One typed character is enough to start the opening, which finishes later and is therefore
    // waited for. The model not loading afterwards shows that typing opened the database and not a
    // sign-in.
    EXPECT_TRUE(test::waitUntil([&] { return database->connection().isOpen(); }));
    EXPECT_FALSE(model()->property("loading").toBool());
}

// No account server: every request fails on the event loop's next turn, as a refused connection
// does.
class NoServerTransport final : public ApiTransport
{
public:
    // A QCoro task runs at once up to its first suspension. The zero sleep is that suspension:
    // without it the failure would arise inside the call itself, and there would be no moment in
    // which a request is under way. The request and its time limit are ignored.
    QCoro::Task<ApiResponse> send(ApiRequest, std::chrono::milliseconds) override
    {
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        throw HttpClientException(QStringLiteral("Keine Verbindung zum Server: kein Server im Test"));
    }
};

class AccountHandOverViewTest : public AccountScreensViewTest
{
protected:
    // The transport is wrapped as a pointer to ApiTransport, so the override holds the interface
    // type and not NoServerTransport.
    std::vector<Override> extraOverrides() override
    {
        return {apiTransportProvider.overrideWithValue(
            std::shared_ptr<ApiTransport>(std::make_shared<NoServerTransport>()))};
    }
};

// Once the sign-in or the recovery has them, the password and the words are gone from the
// screen's fields and from its model; a failed attempt asks for them again.
TEST_F(AccountHandOverViewTest, PasswordsAndWordsLeaveTheirFieldsOnceHandedOver)
{
    // Exactly twelve words, the number the recovery form insists on; with any other count the
    // attempt would end at that check and hand nothing over.
    const QString words = QStringLiteral("abandon ability able about above absent absorb abstract absurd abuse access "
                                         "accident");
    // Each secret is looked at twice: "fields" names the QML items and "properties" the model's
    // copies. The e-mail is typed in both cases but stands in neither list, so nothing is claimed
    // about it.
    struct Case
    {
        const char* screen;
        std::vector<std::pair<const char*, QString>> typed;
        const char* submit;
        std::vector<const char*> fields;
        std::vector<const char*> properties;
    };
    const Case cases[] = {
        {"LoginScreen",
         {{"loginEmail", QStringLiteral("lehrkraft@schule.de")}, {"loginPassword", QStringLiteral("geheim123")}},
         "loginSubmit",
         {"loginPassword"},
         {"password"}},
        {"PasswordRecoveryScreen",
         {{"recoveryEmail", QStringLiteral("lehrkraft@schule.de")},
          {"recoveryWords", words},
          {"recoveryNewPassword", QStringLiteral("Neue Kreide 8")},
          {"recoveryRepeat", QStringLiteral("Neue Kreide 8")}},
         "recoverySubmit",
         {"recoveryWords", "recoveryNewPassword", "recoveryRepeat"},
         {"words", "newPassword", "repeat"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        showScreen((QStringLiteral("%1 { objectName: \"screen\"; anchors.fill: parent }").arg(c.screen)).toUtf8());
        for (const auto& [name, value] : c.typed) {
            fill(name, value);
        }
        // Proves that the typed values reached the model. Otherwise the checks for emptiness after
        // the click could pass without anything having been cleared.
        for (const char* property : c.properties) {
            ASSERT_FALSE(model()->property(property).toString().isEmpty()) << property;
        }
        test::click(item(c.submit));
        // There is no wait between the click and these checks, so the secrets must be gone by the
        // time the click returns, not merely once the attempt has ended.
        for (const char* name : c.fields) {
            EXPECT_TRUE(text(name).isEmpty()) << name;
        }
        for (const char* property : c.properties) {
            EXPECT_TRUE(model()->property(property).toString().isEmpty()) << property;
        }
        // The attempt must have ended before the scope loses its container in the next step.
        EXPECT_TRUE(test::waitUntil([&] { return !model()->property("loading").toBool(); }, 5000));
        qobject_cast<ProviderScope*>(qml.root())->setContainer(nullptr);
    }
}

// The password field turns read-only as the sign-in starts and only then lets go of the password:
// its label moves back at once, with no frames drawn for a slide beside the key derivation. It takes
// input again once the attempt has failed.
TEST_F(AccountHandOverViewTest, SigningInTurnsThePasswordFieldReadOnlyBeforeThePasswordLeaves)
{
    showScreen("LoginScreen { objectName: \"screen\"; anchors.fill: parent }");
    fill("loginEmail", QStringLiteral("lehrkraft@schule.de"));
    fill("loginPassword", QStringLiteral("geheim123"));
    QQuickItem* password = item("loginPassword");
    auto* login = qobject_cast<LoginScreenModel*>(model());
    ASSERT_NE(login, nullptr);
    // Connected after the screen's bindings, so it sees the field as they left it.
    std::optional<bool> readOnlyWhenEmptied;
    // The field is the connection's context object, so the connection ends with the field. The
    // handler runs on each change of the model and acts on the first one that finds the text
    // empty.
    QObject::connect(login, &LoginScreenModel::changed, password, [&] {
        if (!readOnlyWhenEmptied && password->property("text").toString().isEmpty()) {
            readOnlyWhenEmptied = password->property("readOnly").toBool();
        }
    });
    test::click(item("loginSubmit"));
    // Comparing with a filled optional fails in both wrong cases: when the password never left the
    // field, and when it left while the field was still writable.
    EXPECT_EQ(readOnlyWhenEmptied, std::optional(true));
    EXPECT_TRUE(test::waitUntil([&] { return !login->loading(); }, 5000));
    EXPECT_FALSE(text("loginError").isEmpty());
    EXPECT_FALSE(password->property("readOnly").toBool());
}

// Enter in the e-mail field goes on to the password, as the keyboard's next action; it signs in
// only from the password field.
TEST_F(AccountScreensViewTest, EnterInTheEmailFieldMovesOnToThePassword)
{
    showScreen("LoginScreen { objectName: \"screen\"; anchors.fill: parent }");
    // An item can have active focus only in an active window, so the window has to be activated
    // before focus or key presses mean anything.
    qml.view().requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&qml.view()));
    // Return is the key of the main block and Enter that of the number pad; Qt reports them as
    // different keys, so a handler for one would miss the other. The second pass goes on in the
    // same screen and types into an e-mail field that already has text.
    for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
        QQuickItem* email = item("loginEmail");
        test::click(email);
        ASSERT_TRUE(email->hasActiveFocus());
        for (const char letter : std::string("a@b.de")) {
            QTest::keyClick(&qml.view(), letter);
        }
        test::key(qml.view(), key);
        EXPECT_TRUE(item("loginPassword")->hasActiveFocus()) << key;
        EXPECT_FALSE(model()->property("loading").toBool());
        // With the password still empty, a submit would have shown itself as loading or as a
        // toast; neither may happen.
        EXPECT_EQ(toast(), std::nullopt);
    }
}

// Each account screen opens with the field still to fill focused, so typed text lands there
// without a click: the password once the e-mail came filled in from the last sign-in.
TEST_F(AccountScreensViewTest, EachAccountScreenOpensWithItsFieldToFillFocused)
{
    // LoginScreen appears twice because its focus depends on the stored user: without one the
    // e-mail is still to fill, with one the password is.
    const struct
    {
        const char* screen;
        const char* field;
        bool lastSignIn;
    } cases[] = {
        {"LoginScreen", "loginEmail", false},
        {"LoginScreen", "loginPassword", true},
        {"RecoveryCheckScreen", "recoveryCheckWords", false},
        {"CryptoBootstrapScreen", "cryptoTyped", false},
        {"PasswordRecoveryScreen", "recoveryEmail", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.screen) + " " + c.field);
        // Written or removed on each pass, as the preferences outlive the screen and would carry
        // the previous pass's user over.
        test::waitFor(c.lastSignIn ? prefs->write(PrefKeys::lastLoggedInUser, QStringLiteral("zuletzt@schule.de"))
                                   : prefs->remove(PrefKeys::lastLoggedInUser));
        if (std::string_view(c.screen) == "CryptoBootstrapScreen") {
            // The key set-up needs a pending key before its screen opens; without one the screen
            // leaves for the login after its first frame.
            root->read(cryptoBootstrapServiceProvider)->begin(QByteArray(32, 'k'));
        }
        showScreen(QByteArray(c.screen) + " { objectName: \"screen\"; anchors.fill: parent }");
        qml.view().requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&qml.view()));
        if (std::string_view(c.screen) == "CryptoBootstrapScreen") {
            // The key view focuses its tick; "Weiter" leads to "Kurz prüfen" with the words field.
            EXPECT_TRUE(item("cryptoNoted")->hasActiveFocus());
            // The step to the words is taken through the model, with the tick set first, so the
            // focus checked next was moved by the change of view and not by a click.
            model()->setProperty("noted", true);
            QMetaObject::invokeMethod(model(), "showVerification");
        }
        EXPECT_TRUE(item(c.field)->hasActiveFocus());
        QTest::keyClick(&qml.view(), 'x');
        EXPECT_TRUE(text(c.field).endsWith(u'x'));
        if (std::string_view(c.field) == "loginEmail") {
            // Typing on in the password keeps the focus there (it once went back to the e-mail).
            test::key(qml.view(), Qt::Key_Tab);
            for (const char letter : std::string("geheim")) {
                QTest::keyClick(&qml.view(), letter);
            }
            EXPECT_EQ(model()->property("password").toString(), QStringLiteral("geheim"));
            // The e-mail still reads "x", the one letter typed before Tab, so none of the six
            // letters of "geheim" went astray.
            EXPECT_EQ(text("loginEmail"), QStringLiteral("x"));
        }
        qobject_cast<ProviderScope*>(qml.root())->setContainer(nullptr);
    }
}

// In "Kurz prüfen" Return adds a line; Tab leaves the words for the buttons, and Ctrl+Return
// confirms the words as "Bestätigen & Starten" does.
TEST_F(AccountHandOverViewTest, TabAndCtrlReturnLeaveTheWordField)
{
    // The container is made ahead of the screen because the pending set-up has to be started in
    // the same service that the screen will read.
    makeRoot();
    const std::shared_ptr<CryptoBootstrapService> bootstrap = root->read(cryptoBootstrapServiceProvider);
    bootstrap->begin(QByteArray(32, 'k'));
    showScreen("CryptoBootstrapScreen { objectName: \"screen\"; anchors.fill: parent }");
    qml.view().requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&qml.view()));
    model()->setProperty("noted", true);
    QMetaObject::invokeMethod(model(), "showVerification");
    QQuickItem* field = item("cryptoTyped");
    ASSERT_TRUE(field->hasActiveFocus());
    const QString words = model()->property("words").toString();
    // The first five characters are typed as real key presses, so the Return after them acts on a
    // field with text in it.
    for (const QChar letter : words.left(5)) {
        QTest::keyClick(&qml.view(), letter.toLatin1());
    }
    test::key(qml.view(), Qt::Key_Return);
    // Five characters and a line break, six in all: Return was taken as text and did not confirm.
    EXPECT_EQ(model()->property("typed").toString(), words.left(5) + u'\n');
    EXPECT_TRUE(field->hasActiveFocus());

    test::key(qml.view(), Qt::Key_Tab);
    EXPECT_TRUE(item("cryptoBack")->hasActiveFocus());
    // Qt delivers Shift+Tab as Key_Backtab, so sending Key_Tab with the modifier would not be the
    // same event.
    test::key(qml.view(), Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(field->hasActiveFocus());

    // The partial text is replaced by the full words, so that the confirmation gets past the
    // comparison and reaches the set-up.
    model()->setProperty("typed", words);
    test::key(qml.view(), Qt::Key_Return, Qt::ControlModifier);
    // The text is unchanged: with Ctrl held, Return confirms and adds no line break.
    EXPECT_EQ(model()->property("typed").toString(), words);
    // No account server here: the set-up ran and failed with its toast.
    EXPECT_TRUE(test::waitUntil(
        [&] { return toast().value_or(QString()).startsWith(QStringLiteral("Einrichtung fehlgeschlagen.")); }, 20000));
}

TEST_F(AccountScreensViewTest, RecoveryChecksTheWordCountBeforeThePasswords)
{
    showScreen("PasswordRecoveryScreen { objectName: \"screen\"; anchors.fill: parent }");
    fill("recoveryEmail", QStringLiteral("a@b.de"));
    // Eleven words, one short, with a tab among the separators. The new password is also too short
    // and its repeat differs, so three checks would fail, and the toast tells which one comes
    // first.
    model()->setProperty("words", QStringLiteral("EINS zwei\tdrei vier fünf sechs sieben acht neun zehn elf"));
    fill("recoveryNewPassword", QStringLiteral("kurz"));
    fill("recoveryRepeat", QStringLiteral("anders"));
    test::click(item("recoverySubmit"));
    EXPECT_EQ(toast(), QStringLiteral("Der Wiederherstellungs-Schlüssel besteht aus genau 12 Wörtern."));
    EXPECT_FALSE(model()->property("loading").toBool());
    test::click(item("recoveryBack"));
    EXPECT_EQ(router->location(), QStringLiteral("/login"));
}

// At 1100×760 the form is taller than the window: scrolled to its end, the last control shows whole.
TEST_F(AccountScreensViewTest, RecoveryScrollsToItsLastControlAndEscapeGoesBackToTheLogin)
{
    // Resized before the screen is shown, so the form is laid out for this height from the start.
    qml.view().resize(1100, 760);
    showScreen("PasswordRecoveryScreen { objectName: \"screen\"; anchors.fill: parent }");
    QQuickItem* scroller = item("accountFormScroller");
    ASSERT_NE(scroller, nullptr);
    const qreal contentHeight = scroller->property("contentHeight").toReal();
    ASSERT_GT(contentHeight, scroller->height());
    // The furthest scroll position is the content's height less the visible height: content of 900
    // in a scroller of 700 ends at 200.
    scroller->setProperty("contentY", contentHeight - scroller->height());
    qml.render();
    QQuickItem* back = item("recoveryBack");
    // Mapped into the scroller's own coordinates, where the visible part runs from 0 to its
    // height; both edges of the button must lie within it.
    const QRectF shown = back->mapRectToItem(scroller, QRectF(0, 0, back->width(), back->height()));
    EXPECT_LE(shown.bottom(), scroller->height());
    EXPECT_GE(shown.top(), 0);

    qml.view().requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&qml.view()));
    // Escape is pressed from inside a text field, so the field must let the key through to the
    // screen.
    test::click(item("recoveryEmail"));
    ASSERT_TRUE(item("recoveryEmail")->hasActiveFocus());
    test::key(qml.view(), Qt::Key_Escape);
    EXPECT_EQ(router->location(), QStringLiteral("/login"));
}

TEST_F(AccountScreensViewTest, KeySetUpWithoutAPendingSetUpLeavesForTheLoginAfterOneFrame)
{
    // No set-up was begun, so the screen has no key to show. It stays on its loading view until
    // the frame is ended by hand, and no route may be set before that.
    showScreen("CryptoBootstrapScreen { objectName: \"screen\"; anchors.fill: parent }");
    EXPECT_TRUE(item("cryptoBootstrapLoading")->isVisible());
    EXPECT_FALSE(item("cryptoKeyView")->isVisible());
    EXPECT_TRUE(router->location().isEmpty());
    frames->endFrame();
    EXPECT_EQ(router->location(), QStringLiteral("/login"));
}

TEST_F(AccountScreensViewTest, PasswordChangeChecksStayInTheDialog)
{
    showScreen("RecoveryKeyScreen { objectName: \"screen\"; anchors.fill: parent }");
    // The dialog's task is left running on its own: waiting for it here would block the test,
    // which itself has to operate the dialog.
    detach(showChangePasswordDialog(item("screen"), *root), LogArea::ui, QStringLiteral("Passwort-Dialog"));
    ASSERT_TRUE(test::waitUntil([&] { return inWindow("changePasswordSubmit") != nullptr; }));
    qml.render();
    struct Case
    {
        QString text;
        QString error;
    };
    // Each text goes into all three fields. "kurz" breaks both rules, too short with 4 characters
    // and equal to the current password, and the length is reported first. "lang genug" has 10
    // characters, so the equality is what remains.
    const Case cases[] = {
        {QStringLiteral("kurz"), QStringLiteral("Das neue Passwort muss mindestens 8 Zeichen haben.")},
        {QStringLiteral("lang genug"), QStringLiteral("Das neue Passwort muss sich vom aktuellen unterscheiden.")},
    };
    for (const Case& c : cases) {
        for (const char* name : {"changePasswordCurrent", "changePasswordNext", "changePasswordRepeat"}) {
            QQuickItem* field = inWindow(name);
            field->setProperty("text", c.text);
            // Emitted by hand for the same reason as in fill, which looks items up in the screen
            // and not in the dialog.
            QMetaObject::invokeMethod(field, "textEdited");
        }
        test::click(inWindow("changePasswordSubmit"));
        EXPECT_EQ(inWindow("changePasswordError")->property("text"), c.error);
        EXPECT_TRUE(inWindow("changePasswordSubmit")->isVisible());
    }
    test::click(inWindow("changePasswordCancel"));
    // A closed dialog may be destroyed or merely hidden; either counts as closed.
    ASSERT_TRUE(test::waitUntil([&] {
        QQuickItem* submit = inWindow("changePasswordSubmit");
        return submit == nullptr || !submit->isVisible();
    }));
}

}  // namespace
}  // namespace sorvantik
