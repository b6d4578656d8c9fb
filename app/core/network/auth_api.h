#pragma once

#include "app/core/network/api_client.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <optional>

namespace sorvantik {

// Sign-in, recovery, password, key set-up, sign-out and web sessions under "/auth/". Each
// operation sends one request and maps the status; the callers decide what it means.
class AuthApi
{
public:
    // What this app tells the server about the device it signs in from.
    static const QString kDeviceLabel;

    explicit AuthApi(std::shared_ptr<ApiClient> client);

    // The body (its "salt"), none for another answer below 500 but 429; 429 and 5xx throw
    // ServerUnavailableException.
    QCoro::Task<std::optional<nlohmann::ordered_json>> getSalts(QString email);
    // The body ("access_token", "encrypted_dek_password"), none for wrong credentials.
    QCoro::Task<std::optional<nlohmann::ordered_json>> login(QString email, QString authKey, QString clientId);
    // Never fails; without a token nothing is sent.
    QCoro::Task<void> logout();
    QCoro::Task<std::optional<nlohmann::ordered_json>> recoveryVerify(QString email, QString recoveryAuthKey);
    QCoro::Task<bool> recoveryReset(QString recoveryToken, QString salt, QString authHash,
                                    QString encryptedDekPassword);
    // False: the words are not this account's. 429: RecoveryLockedException.
    QCoro::Task<bool> recoveryCheck(QString recoveryAuthKey);
    // False: the password is wrong.
    QCoro::Task<bool> recoveryRotate(QString authHash, QString encryptedDekRecovery, QString recoveryAuthKey);
    QCoro::Task<bool> reauthCheck(QString authHash);
    QCoro::Task<void> cryptoBootstrap(QString encryptedDekPassword, QString encryptedDekRecovery,
                                      QString recoveryAuthKey);
    // False: the old password is wrong (the session stays).
    QCoro::Task<bool> changePassword(QString oldAuthHash, QString salt, QString authHash, QString encryptedDekPassword);
    QCoro::Task<QString> spawnWebSession();
    // The session id must be a UUID; anything else is refused before sending.
    QCoro::Task<void> submitWebLogin(QString encryptedPayload, QString ephemeralPublicKey, QString sessionId);

private:
    // The shared shape of the checks answered 204 / 422 / 429.
    QCoro::Task<bool> check(QString path, nlohmann::ordered_json body, QString noToken, QString failure);

    std::shared_ptr<ApiClient> m_client;
};

}  // namespace sorvantik
