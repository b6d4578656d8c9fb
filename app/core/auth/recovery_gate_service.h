#pragma once

#include "app/core/auth/recovery_gate_results.h"
#include "app/core/network/auth_api.h"
#include "app/core/prefs/app_prefs.h"
#include "app/core/security/i_key_management_service.h"
#include "app/core/services/recovery_verified_store.h"
#include "packages/crypto/secret_bytes.h"

#include <functional>
#include <memory>

namespace sorvantik {

// Proves the recovery words once per account and replaces them after a password check. The
// server rate-limits both; expected answers are results, unexpected errors pass on.
class RecoveryGateService
{
public:
    // `dek` gives the session's data key; only the rotation asks for it.
    RecoveryGateService(std::shared_ptr<AuthApi> authApi, std::shared_ptr<IKeyManagementService> keys,
                        std::shared_ptr<AppPrefs> prefs, std::shared_ptr<RecoveryVerifiedStore> verified,
                        std::function<std::shared_ptr<const SecretBytes>()> dek);

    // Trimmed, lower case, single blanks between the words.
    static QString normalize(const QString& words);
    QCoro::Task<RecoveryCheckResult> checkWords(QString words);
    QCoro::Task<PasswordCheckResult> confirmPassword(QString password);
    QString generateNewWords() const;
    QCoro::Task<RecoveryRotationResult> confirmRotation(QString newWords, QString password);
    static QString recoveryLockText(const std::optional<Instant::Duration>& waitingTime);

private:
    // The auth key of the password, or the text of why it could not be made.
    struct PasswordKey
    {
        std::optional<QString> authKey;
        QString failure;
    };
    QCoro::Task<PasswordKey> passwordAuthKey(QString password);

    std::shared_ptr<AuthApi> m_authApi;
    std::shared_ptr<IKeyManagementService> m_keys;
    std::shared_ptr<AppPrefs> m_prefs;
    std::shared_ptr<RecoveryVerifiedStore> m_verified;
    std::function<std::shared_ptr<const SecretBytes>()> m_dek;
};

}  // namespace sorvantik
