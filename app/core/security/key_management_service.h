#pragma once

#include "app/core/security/i_key_management_service.h"
#include "packages/crypto/primitives/argon2id.h"

namespace sorvantik {

// Argon2id then HKDF-SHA256 with versioned labels. One constant object; its only data are the
// Argon2id parameters, the same for the login, recovery and local derivations.
class KeyManagementService final : public IKeyManagementService
{
public:
    // Parallelism 4, 65,536 KiB, 3 passes, 32 bytes.
    static Argon2Params standardParams();
    // The same code path at negligible cost, for tests of the components above this one.
    static Argon2Params cheapParams();

    explicit KeyManagementService(Argon2Params params = standardParams());

    const Argon2Params& params() const noexcept { return m_params; }

    QCoro::Task<LoginKeys> deriveLoginKeys(QString password, QString salt) const override;
    QCoro::Task<RecoveryKeys> deriveRecoveryKeys(QString words) const override;
    QCoro::Task<QByteArray> deriveLocalKek(QString pin, QString salt) const override;
    void prepareDerivation() const override;

    QString generateSalt() const override;
    QByteArray generateDek() const override;
    QString generateRecoveryWords() const override;

    QString encryptDEK(const QByteArray& dek, const QByteArray& key) const override;
    QByteArray decryptDEK(const QString& wrapped, const QByteArray& key) const override;

private:
    Argon2Params m_params;
};

}  // namespace sorvantik
