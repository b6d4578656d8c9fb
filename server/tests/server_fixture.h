/*
 * Gives the server tests one running AccountServer per suite and short ways to talk to it. The
 * server is started once and reset before each test, so a test begins without the accounts and
 * sessions of the one before. The usual path is addAccount, then token, then call with that token;
 * login is there for tests that want the raw answer, refusals included. The helpers reach the
 * server through a static pointer that is set only between the suite's set-up and tear-down.
 */
#pragma once

#include "tests/support/account_server.h"

#include <gtest/gtest.h>

#include <memory>

namespace sorvantik::server::test {

using Json = nlohmann::ordered_json;
using sorvantik::test::HttpResult;

// The defaults of addAccount and login both use these values, so an account made without arguments
// can be signed in to without arguments.
inline const QString kEmail = QStringLiteral("lehrkraft@schule.de");
inline const QString kSalt = QStringLiteral("AAECAwQFBgcICQoLDA0ODw==");
inline const QString kAuthKey = QStringLiteral("cGXbx5kchhLtZHV7iQ2uQQt=");
inline const QString kRecoveryKey = QStringLiteral("d29ydGUtYXV0aC1rZXk=");

// One server for the suite, reset before every test.
class ServerFixture : public ::testing::Test
{
public:
    static void SetUpTestSuite() { s_server = std::make_unique<sorvantik::test::AccountServer>(); }
    static void TearDownTestSuite() { s_server.reset(); }
    void SetUp() override { server().adminOk("POST", QStringLiteral("/admin/reset")); }

    // Dereferences the pointer unchecked, so it must not be called from static initialisers or
    // after the suite's tear-down.
    static sorvantik::test::AccountServer& server() { return *s_server; }

    // An account with keys, signed in by nobody yet; gives its id.
    QString addAccount(const QString& email = kEmail, bool withKeys = true) const
    {
        Json body = {
            {"email", email.toStdString()}, {"salt", kSalt.toStdString()}, {"auth_key", kAuthKey.toStdString()}};
        // Without keys the field is left out altogether, and a later login answers null for
        // encrypted_dek_password.
        if (withKeys) {
            body["keys"] = {{"encrypted_dek_password", "dek-unter-passwort"},
                            {"encrypted_dek_recovery", "dek-unter-woertern"},
                            {"recovery_auth_key", kRecoveryKey.toStdString()}};
        }
        return QString::fromStdString(server().adminOk("POST", QStringLiteral("/admin/accounts"), body)["id"]);
    }

    static HttpResult login(const QString& email = kEmail, const QString& authKey = kAuthKey,
                            const QString& clientId = QStringLiteral("geraet-1"))
    {
        // Escaping is needed because the values hold characters with a meaning in a form: the "="
        // at the end of kAuthKey goes out as %3D.
        const auto field = [](const char* name, const QString& value) {
            return QByteArray(name) + '=' + QUrl::toPercentEncoding(value);
        };
        const QByteArray form = field("username", email) + '&' + field("password", authKey) + '&'
                                + field("client_id", clientId) + '&'
                                + field("device_label", QStringLiteral("Linux (App)"));
        return sorvantik::test::httpRequest("POST", server().url(QStringLiteral("/auth/login")), form,
                                            {{"Content-Type", "application/x-www-form-urlencoded"}});
    }

    static QString token(const QString& clientId = QStringLiteral("geraet-1"))
    {
        const HttpResult result = login(kEmail, kAuthKey, clientId);
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value. The test runs on after a failed sign-in.
        EXPECT_EQ(result.status, 200) << result.body.toStdString();
        return QString::fromStdString(result.json().value("access_token", std::string()));
    }

    // A bearer request; a JSON body when given.
    static HttpResult call(const QByteArray& method, const QString& path, const QString& token,
                           const Json& body = Json())
    {
        QList<QPair<QByteArray, QByteArray>> headers;
        // An empty token sends no Authorization header at all, which is how tests ask as nobody.
        if (!token.isEmpty()) {
            headers.append({"Authorization", "Bearer " + token.toUtf8()});
        }
        // Only a null body counts as none; an empty JSON object would be sent as "{}".
        return sorvantik::test::httpRequest(method, server().url(path),
                                            body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump()),
                                            headers);
    }

    // A password change that keeps the caller's session, with the right old password.
    static HttpResult changePassword(const QString& token)
    {
        return call("POST", QStringLiteral("/auth/change-password"), token,
                    {{"old_auth_hash", kAuthKey.toStdString()},
                     {"salt", kSalt.toStdString()},
                     {"auth_hash", "bmV1"},
                     {"encrypted_dek_password", "neu"},
                     {"keep_session", true}});
    }

    // An answer object without a detail gives the empty string, so a comparison with an expected
    // detail simply fails.
    static std::string detailOf(const HttpResult& result) { return result.json().value("detail", std::string()); }

private:
    // Being inline, the static member is defined here and needs no source file of its own.
    static inline std::unique_ptr<sorvantik::test::AccountServer> s_server;
};

}  // namespace sorvantik::server::test
