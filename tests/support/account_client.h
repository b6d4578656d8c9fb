#pragma once

#include "app/core/network/api_client.h"
#include "app/core/security/key_management_service.h"
#include "tests/support/account_server.h"
#include "tests/support/fake_sign_in_port.h"
#include "tests/support/in_memory_secure_store.h"
#include "tests/support/wait_for.h"

#include <memory>

namespace sorvantik::test {

// The teacher of the client tests.
inline const QString kTeacherEmail = QStringLiteral("lehrkraft@schule.de");
inline const QString kTeacherPassword = QStringLiteral("Kreide und Tafel 7");

// The account server client wired to a server of the harness: an in-memory keychain, a
// recording sign-in port, short deadlines, and accounts made with the cheap key derivation.
struct AccountClient
{
    explicit AccountClient(const AccountServer& server,
                           ApiTimeouts timeouts = {std::chrono::milliseconds(3000), std::chrono::milliseconds(1000)})
        : server(server)
        , client(std::make_shared<ApiClient>(storage, port, nullptr, server.baseUrl(), timeouts))
    {
    }

    // An account whose password is `password` (cheap derivation); gives its id.
    QString addAccount(const QString& email, const QString& password,
                       const nlohmann::ordered_json& keys = nlohmann::ordered_json()) const
    {
        const QString salt = kms.generateSalt();
        const LoginKeys login = test::waitFor(kms.deriveLoginKeys(password, salt));
        nlohmann::ordered_json body = {
            {"email", email.toStdString()}, {"salt", salt.toStdString()}, {"auth_key", login.authKey.toStdString()}};
        if (!keys.is_null()) {
            body["keys"] = keys;
        }
        return QString::fromStdString(server.adminOk("POST", QStringLiteral("/admin/accounts"), body)["id"]);
    }

    // Signs in as the harness would, and keeps the token in the keychain.
    QString signIn(const QString& email, const QString& password, const QString& clientId = QStringLiteral("geraet-1"))
    {
        const auto salt = server.url(QStringLiteral("/auth/salts?email=") + QUrl::toPercentEncoding(email));
        const QString saltText = QString::fromStdString(httpRequest("GET", salt).json()["salt"]);
        const LoginKeys login = test::waitFor(kms.deriveLoginKeys(password, saltText));
        const QByteArray form = "username=" + QUrl::toPercentEncoding(email)
                                + "&password=" + QUrl::toPercentEncoding(login.authKey)
                                + "&client_id=" + QUrl::toPercentEncoding(clientId);
        const auto answer = httpRequest("POST", server.url(QStringLiteral("/auth/login")), form,
                                        {{"Content-Type", "application/x-www-form-urlencoded"}});
        const QString token = QString::fromStdString(answer.json()["access_token"]);
        test::waitFor(storage->saveAuthToken(token));
        return token;
    }

    const AccountServer& server;
    KeyManagementService kms{KeyManagementService::cheapParams()};
    std::shared_ptr<InMemorySecureStore> store = std::make_shared<InMemorySecureStore>();
    std::shared_ptr<SecureStorageService> storage = std::make_shared<SecureStorageService>(store);
    std::shared_ptr<FakeSignInPort> port = std::make_shared<FakeSignInPort>();
    std::shared_ptr<ApiClient> client;
};

}  // namespace sorvantik::test
