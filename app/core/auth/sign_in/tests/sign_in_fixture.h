#pragma once

#include "app/core/auth/sign_in/auth_service.h"
#include "app/core/auth/sign_in/sign_in_providers.h"
#include "app/core/providers/api_providers.h"
#include "app/core/providers/neighbour_providers.h"
#include "app/core/router/frame_scheduler.h"
#include "app/core/session/tests/session_fixture.h"
#include "tests/support/account_client.h"

#include <gtest/gtest.h>

namespace sorvantik::test {

// The password the sign-in tests change to.
inline const QString kSignInNewPassword = QStringLiteral("Neue Kreide 8");

// One device with the real session controller, the real sign-in services and the account server
// on an ephemeral port; every key derivation (the server's accounts too) uses the cheap
// parameters.
class SignInTest : public SessionTest
{
public:
    static void SetUpTestSuite() { s_server = std::make_unique<AccountServer>(); }
    static void TearDownTestSuite() { s_server.reset(); }

protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        s_server->adminOk("POST", QStringLiteral("/admin/reset"));
        // The window's scheduler without a window: only its fallback ends a frame.
        buildRoot({apiClientProvider.overrideWith([](Ref& ref) {
                       return std::make_shared<ApiClient>(
                           ref.watch(secureStorageProvider), ref.read(signInPortProvider), nullptr, s_server->baseUrl(),
                           ApiTimeouts{std::chrono::milliseconds(3000), std::chrono::milliseconds(500)});
                   }),
                   keyManagementServiceProvider.overrideWithValue(std::shared_ptr<IKeyManagementService>(kms)),
                   frameSchedulerProvider.overrideWithValue(std::shared_ptr<IFrameScheduler>(
                       std::make_shared<WindowFrameScheduler>(nullptr, std::chrono::milliseconds(0))))});
        sorvantik::test::waitFor(
            device.prefs->write(PrefKeys::syncClientId, QStringLiteral("6f1c2d3e-0000-4000-8000-00000000a001")));
    }

    AccountServer& server() const { return *s_server; }
    std::shared_ptr<AuthService> auth() { return root().read(authServiceProvider); }
    std::shared_ptr<AuthController> authController() { return root().notifier(authControllerProvider); }
    AuthState authState() { return root().read(authControllerProvider); }
    std::shared_ptr<CryptoBootstrapService> bootstrap() { return root().read(cryptoBootstrapServiceProvider); }
    SessionContainer openSession() { return root().read(sessionControllerProvider); }

    // The text of the controller's error state; empty when it holds none.
    QString authErrorText()
    {
        const AuthState state = authState();
        if (!state.hasError()) {
            return {};
        }
        try {
            std::rethrow_exception(state.error());
        } catch (const AppError& error) {
            return error.message();
        }
    }

    // A key-less account (no data key wrapped yet); gives its id.
    QString addKeylessAccount(const QString& email, bool onboarded = false)
    {
        return addAccountWith(email, onboarded, nlohmann::ordered_json());
    }

    // An account with a data key wrapped under the password and under `words`; gives its id.
    QString addAccountWithKeys(const QString& email, const QString& words, bool onboarded)
    {
        m_salt = kms->generateSalt();
        const LoginKeys login = sorvantik::test::waitFor(kms->deriveLoginKeys(kTeacherPassword, m_salt));
        const RecoveryKeys recovery = sorvantik::test::waitFor(kms->deriveRecoveryKeys(words));
        const QByteArray dek = kms->generateDek();
        m_dekBase64 = QString::fromLatin1(dek.toBase64());
        const nlohmann::ordered_json keys = {
            {"encrypted_dek_password", kms->encryptDEK(dek, login.kek).toStdString()},
            {"encrypted_dek_recovery", kms->encryptDEK(dek, recovery.encryptionKey).toStdString()},
            {"recovery_auth_key", recovery.authKey.toStdString()}};
        return addAccountWith(email, onboarded, keys, login.authKey);
    }

    nlohmann::ordered_json account(const QString& id) const
    {
        return s_server->adminOk("GET", QStringLiteral("/admin/accounts/") + id);
    }
    // How often the server saw a request to `path`.
    int requestsTo(const QString& path) const
    {
        int count = 0;
        for (const auto& entry : s_server->adminOk("GET", QStringLiteral("/admin/requests?since=0"))) {
            if (entry.value("path", std::string()) == path.toStdString()) {
                ++count;
            }
        }
        return count;
    }

    std::shared_ptr<KeyManagementService> kms =
        std::make_shared<KeyManagementService>(KeyManagementService::cheapParams());
    // The salt and data key of the last account made with keys.
    QString m_salt;
    QString m_dekBase64;

protected:
    QString addAccountWith(const QString& email, bool onboarded, const nlohmann::ordered_json& keys,
                           std::optional<QString> authKey = std::nullopt)
    {
        if (!authKey) {
            m_salt = kms->generateSalt();
            authKey = sorvantik::test::waitFor(kms->deriveLoginKeys(kTeacherPassword, m_salt)).authKey;
        }
        nlohmann::ordered_json body = {{"email", email.toStdString()},
                                       {"salt", m_salt.toStdString()},
                                       {"auth_key", authKey->toStdString()},
                                       {"onboarded", onboarded}};
        if (!keys.is_null()) {
            body["keys"] = keys;
        }
        return QString::fromStdString(s_server->adminOk("POST", QStringLiteral("/admin/accounts"), body)["id"]);
    }

private:
    static inline std::unique_ptr<AccountServer> s_server;
};

}  // namespace sorvantik::test
