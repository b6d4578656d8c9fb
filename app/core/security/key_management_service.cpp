#include "app/core/security/key_management_service.h"

#include "app/core/security/bip39_word_list.h"
#include "packages/crypto/data_encryption_service.h"
#include "packages/crypto/hkdf_sha256.h"
#include "packages/crypto/secret_bytes.h"
#include "packages/crypto/secure_memory.h"
#include "packages/crypto/secure_random.h"
#include "packages/crypto/strict_base64.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <memory>
#include <optional>
#include <vector>

namespace sorvantik {

namespace {

constexpr int kKeyLength = 32;
constexpr int kSaltLength = 16;
constexpr int kRecoveryEntropyLength = 16;
// Recovery words have no account salt: every account uses this one.
constexpr char kRecoverySalt[] = "Qtemwodax_PLZ_Hefi_J8_";

// Everything a derivation needs, copied into the worker; nothing else is shared with it.
struct DerivationInput
{
    QString secret;
    bool normalise = false;
    QByteArray rawSalt;
    std::optional<QString> saltBase64;  // decoded in the worker when given, instead of rawSalt
    Argon2Params params;
    std::vector<QByteArray> labels;
};

// One 32-byte key per label, in label order.
std::vector<QByteArray> derive(const DerivationInput& input)
{
    const QString text = input.normalise ? input.secret.normalized(QString::NormalizationForm_C) : input.secret;
    // Held, not plain arrays: a salt that does not decode or an Argon2 run that fails still wipes them.
    const SecretBytes secret = SecretBytes::fromUtf8(text);
    const QByteArray salt = input.saltBase64 ? decodeBase64Strict(input.saltBase64->toUtf8()) : input.rawSalt;
    const SecretBytes master(argon2id(secret.view(), salt, input.params));
    std::vector<QByteArray> keys;
    for (const QByteArray& label : input.labels) {
        keys.push_back(hkdfSha256(master.view(), {}, label, kKeyLength));
    }
    return keys;
}

// What the worker leaves behind. The keys live only here: a result handed back through the
// future would be copied into its result store, out of reach of secureWipe.
struct WorkerOutcome
{
    std::vector<QByteArray> keys;
    std::exception_ptr failure;
};

// Runs the derivation on a fresh worker and rethrows its failure here, on the caller's thread.
QCoro::Task<std::vector<QByteArray>> deriveOnWorker(DerivationInput input)
{
    const auto outcome = std::make_shared<WorkerOutcome>();
    const QFuture<void> running = QtConcurrent::run([input = std::move(input), outcome] {
        try {
            outcome->keys = derive(input);
        } catch (...) {
            outcome->failure = std::current_exception();
        }
    });
    co_await running;
    if (outcome->failure) {
        std::rethrow_exception(outcome->failure);
    }
    co_return std::move(outcome->keys);
}

QString base64Of(QByteArray& key)
{
    const QString text = QString::fromLatin1(key.toBase64());
    secureWipe(key);
    return text;
}

}  // namespace

Argon2Params KeyManagementService::standardParams()
{
    return Argon2Params{4, 65536, 3, kKeyLength};
}

Argon2Params KeyManagementService::cheapParams()
{
    return Argon2Params{4, 32, 1, kKeyLength};
}

KeyManagementService::KeyManagementService(Argon2Params params)
    : m_params(params)
{
}

QCoro::Task<LoginKeys> KeyManagementService::deriveLoginKeys(QString password, QString salt) const
{
    DerivationInput input{
        .secret = std::move(password),
        .normalise = true,
        .saltBase64 = std::move(salt),
        .params = m_params,
        .labels = {QByteArrayLiteral("sorvantik:auth-key:v1"), QByteArrayLiteral("sorvantik:kek:v1")}};
    auto deriving = deriveOnWorker(std::move(input));
    std::vector<QByteArray> keys = co_await std::move(deriving);
    co_return LoginKeys{base64Of(keys[0]), std::move(keys[1])};
}

QCoro::Task<RecoveryKeys> KeyManagementService::deriveRecoveryKeys(QString words) const
{
    DerivationInput input{
        .secret = std::move(words),
        .rawSalt = QByteArray(kRecoverySalt),
        .params = m_params,
        .labels = {QByteArrayLiteral("sorvantik:recovery-auth:v1"), QByteArrayLiteral("sorvantik:recovery-enc:v1")}};
    auto deriving = deriveOnWorker(std::move(input));
    std::vector<QByteArray> keys = co_await std::move(deriving);
    co_return RecoveryKeys{base64Of(keys[0]), std::move(keys[1])};
}

QCoro::Task<QByteArray> KeyManagementService::deriveLocalKek(QString pin, QString salt) const
{
    DerivationInput input{.secret = std::move(pin),
                          .normalise = true,
                          .saltBase64 = std::move(salt),
                          .params = m_params,
                          .labels = {QByteArrayLiteral("sorvantik:local-kek:v1")}};
    auto deriving = deriveOnWorker(std::move(input));
    std::vector<QByteArray> keys = co_await std::move(deriving);
    co_return std::move(keys[0]);
}

QString KeyManagementService::generateSalt() const
{
    return QString::fromLatin1(secureRandomBytes(kSaltLength).toBase64());
}

QByteArray KeyManagementService::generateDek() const
{
    return secureRandomBytes(kKeyLength);
}

QString KeyManagementService::generateRecoveryWords() const
{
    QByteArray entropy = secureRandomBytes(kRecoveryEntropyLength);
    QString words = Bip39WordList::phraseFromEntropy(entropy);
    secureWipe(entropy);
    return words;
}

QString KeyManagementService::encryptDEK(const QByteArray& dek, const QByteArray& key) const
{
    return DataEncryptionService(key).encryptEnvelope(dek, EnvelopeContext::dekWrapV1);
}

QByteArray KeyManagementService::decryptDEK(const QString& wrapped, const QByteArray& key) const
{
    return DataEncryptionService(key).decryptEnvelope(wrapped, EnvelopeContext::dekWrapV1);
}

}  // namespace sorvantik
