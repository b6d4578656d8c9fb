/*
 * Changes the password of a signed-in account and checks the result from both ends: the text the
 * controller returns, and which passwords and sessions the server accepts afterwards. Each test
 * starts from a fresh account with an open session, since the change needs the session's data key.
 * Faults on the change request separate a change that was lost from one whose answer was lost.
 */
#include "app/core/auth/sign_in/tests/sign_in_fixture.h"

namespace sorvantik {
namespace {

const QString kWords =
    QStringLiteral("abandon ability able about above absent absorb abstract absurd abuse access accident");
// The client id the fixture stores for this device. The two must agree, or the session check below
// would take this device's own session for a foreign one.
const QString kClientId = QStringLiteral("6f1c2d3e-0000-4000-8000-00000000a001");

class PasswordChangeTest : public test::SignInTest
{
protected:
    void SetUp() override
    {
        test::SignInTest::SetUp();
        signInAnew();
    }

    // A new account on an empty server, signed in on this device.
    void signInAnew()
    {
        // The address is used again for each case, so the old account has to go first; the new one
        // starts with the old password.
        server().adminOk("POST", QStringLiteral("/admin/reset"));
        m_id = addAccountWithKeys(test::kTeacherEmail, kWords, true);
        test::waitFor(auth()->login(test::kTeacherEmail, test::kTeacherPassword));
        ASSERT_TRUE(openSession());
    }

    std::optional<QString> change(const QString& current)
    {
        return test::waitFor(authController()->changePassword(current, test::kSignInNewPassword));
    }
    // Whether `password` signs in now (as another device would).
    bool signsInWith(const QString& password)
    {
        // Asks the API directly and not the sign-in service, so this device's open session stays
        // as it is. The salt is fetched on each call because the auth key is derived from it.
        const std::optional<nlohmann::ordered_json> salts =
            test::waitFor(root().read(authApiProvider)->getSalts(test::kTeacherEmail));
        const QString salt = QString::fromStdString((*salts)["salt"].get<std::string>());
        const LoginKeys keys = test::waitFor(kms->deriveLoginKeys(password, salt));
        return test::waitFor(root().read(authApiProvider)->login(test::kTeacherEmail, keys.authKey, "anderes"))
            .has_value();
    }

    QString m_id;
};

TEST_F(PasswordChangeTest, ThisDeviceKeepsItsSessionAndTheOthersAreSignedOut)
{
    // A second session for the change to revoke; without it the loop below would see only this
    // device.
    test::AccountClient(server()).signIn(test::kTeacherEmail, test::kTeacherPassword, QStringLiteral("geraet-2"));
    QStringList steps;
    const auto changed = test::waitFor(authController()->changePassword(
        test::kTeacherPassword, test::kSignInNewPassword, [&steps](const QString& text) { steps.append(text); }));
    // An empty optional means success; otherwise it holds the error text.
    EXPECT_FALSE(changed) << changed.value_or(QString()).toStdString();
    EXPECT_EQ(steps, (QStringList{"Verbindung wird hergestellt…", "Aktuelles Passwort wird geprüft…",
                                  "Neue Schlüssel werden abgeleitet…", "Passwort wird geändert…"}));
    // Held here: a loop over a member of the temporary would read freed memory.
    const auto stored = account(m_id);
    for (const auto& session : stored.at("sessions")) {
        SCOPED_TRACE(session.dump());
        if (session["client_id"] == kClientId.toStdString()) {
            EXPECT_TRUE(session["revoked"].is_null());
        } else {
            EXPECT_EQ(session["revoked"], "credentials_changed");
        }
    }
    // Asks the server, so it shows that this device's token is still accepted and not just that
    // the session object is there.
    EXPECT_TRUE(test::waitFor(root().read(userApiProvider)->getUserStatus()));
    EXPECT_TRUE(openSession());
    EXPECT_TRUE(signsInWith(test::kSignInNewPassword));
    EXPECT_FALSE(signsInWith(test::kTeacherPassword));
}

TEST_F(PasswordChangeTest, TheOutcomeDecidesByTheSaltWhenTheAnswerIsLost)
{
    // `text` is what the user is told and `changed` what the server did. When the answer is lost
    // after the commit, no text is returned and the new password signs in. When the connection
    // drops before it, the old password stays and the text leaves the outcome open.
    struct Case
    {
        const char* name;
        nlohmann::ordered_json action;  // on the change request; null: none
        int times;                      // -1: every try
        QString current;
        std::optional<QString> text;
        bool changed;
    };
    // Qt sends a request again once when its connection closes without an answer.
    const std::vector<Case> cases = {
        {"wrong current password", nullptr, 0, QStringLiteral("Falsche Kreide"),
         QStringLiteral("Das aktuelle Passwort ist falsch."), false},
        {"answer lost after the commit, the second copy refused",
         {{"drop_after_commit", true}},
         1,
         test::kTeacherPassword,
         std::nullopt,
         true},
        {"every answer lost after the commit",
         {{"drop_after_commit", true}},
         -1,
         test::kTeacherPassword,
         std::nullopt,
         true},
        {"connection lost before the commit",
         {{"drop", true}},
         -1,
         test::kTeacherPassword,
         QStringLiteral("Ob das neue Passwort gilt, ließ sich nicht prüfen."),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        signInAnew();
        if (!c.action.is_null()) {
            server().fault({{"path", "/auth/change-password"}, {"times", c.times}}, c.action);
        }
        EXPECT_EQ(change(c.current), c.text);
        EXPECT_EQ(signsInWith(test::kSignInNewPassword), c.changed);
        // The session outlives a failed change as well as a successful one.
        EXPECT_TRUE(openSession());
    }
}

TEST_F(PasswordChangeTest, WithoutAnOpenSessionNothingIsSent)
{
    test::waitFor(controller()->closeAndWaitDisposed());
    // The last user is still stored here, so the missing key is what gets reported. Once the user
    // is removed as well, the other text appears, so the account is checked before the key.
    EXPECT_EQ(change(test::kTeacherPassword),
              QStringLiteral("Kein Tresor-Schlüssel in dieser Sitzung. Bitte neu einloggen."));
    test::waitFor(device.prefs->remove(PrefKeys::lastLoggedInUser));
    EXPECT_EQ(change(test::kTeacherPassword),
              QStringLiteral("Keine angemeldete Sitzung gefunden. Bitte neu einloggen."));
    // Both refusals come before a request is sent.
    EXPECT_EQ(requestsTo(QStringLiteral("/auth/change-password")), 0);
}

}  // namespace
}  // namespace sorvantik
