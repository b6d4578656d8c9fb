/*
 * Derives, generates and wraps keys by joining the crypto package's parts. The three derivations
 * share one path: KeyDerivation collects the inputs, deriveOnWorker runs it on a pool thread, and
 * the coroutine resumes to pack the resulting keys. The other methods work on the calling thread,
 * apart from prepareDerivation, which only queues work. The object holds just its Argon2id
 * parameters, so the three derivations use the same ones.
 */
#include "app/core/security/key_management_service.h"

#include "app/core/security/bip39_word_list.h"
#include "packages/crypto/data_encryption_service.h"
#include "packages/crypto/key_derivation.h"
#include "packages/crypto/secure_memory.h"
#include "packages/crypto/primitives/secure_random.h"

#include <QCoroFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <memory>
#include <vector>

namespace sorvantik {

namespace {

constexpr int kKeyLength = 32;
constexpr int kRecoveryEntropyLength = 16;

// What the worker leaves behind. The keys live only here: a result handed back through the
// future would be copied into its result store, out of reach of secureWipe.
struct WorkerOutcome
{
    std::vector<QByteArray> keys;
    std::exception_ptr failure;
};

// Runs the derivation on a fresh worker and rethrows its failure here, on the caller's thread.
QCoro::Task<std::vector<QByteArray>> deriveOnWorker(KeyDerivation input)
{
    // Shared ownership keeps the outcome alive for the worker even if this coroutine is destroyed
    // while it waits.
    const auto outcome = std::make_shared<WorkerOutcome>();
    const QFuture<void> running = QtConcurrent::run([input = std::move(input), outcome] {
        try {
            outcome->keys = input.derive();
        } catch (...) {
            outcome->failure = std::current_exception();
        }
    });
    co_await running;
    // Read only after the wait, when the worker has finished writing, so the outcome needs no
    // lock.
    if (outcome->failure) {
        std::rethrow_exception(outcome->failure);
    }
    co_return std::move(outcome->keys);
}

// Zeroes the caller's raw key once it is encoded; the array must not be used as a key afterwards.
QString wipedToBase64(QByteArray& key)
{
    const QString text = QString::fromLatin1(key.toBase64());
    secureWipe(key);
    return text;
}

}  // namespace

Argon2Params KeyManagementService::standardParams()
{
    return KeyDerivation::standardParams();
}

Argon2Params KeyManagementService::cheapParams()
{
    return KeyDerivation::cheapParams();
}

KeyManagementService::KeyManagementService(Argon2Params params)
    : m_params(params)
{
}

QCoro::Task<LoginKeys> KeyManagementService::deriveLoginKeys(QString password, QString salt) const
{
    auto deriving = deriveOnWorker(KeyDerivation::login(std::move(password), std::move(salt), m_params));
    std::vector<QByteArray> keys = co_await std::move(deriving);
    // Position matters: keys[0] is the proof for the server, keys[1] the wrapping key. Only the
    // first is turned into text.
    co_return LoginKeys{wipedToBase64(keys[0]), std::move(keys[1])};
}

QCoro::Task<RecoveryKeys> KeyManagementService::deriveRecoveryKeys(QString words) const
{
    auto deriving = deriveOnWorker(KeyDerivation::recovery(std::move(words), m_params));
    std::vector<QByteArray> keys = co_await std::move(deriving);
    co_return RecoveryKeys{wipedToBase64(keys[0]), std::move(keys[1])};
}

QCoro::Task<QByteArray> KeyManagementService::deriveLocalKek(QString pin, QString salt) const
{
    auto deriving = deriveOnWorker(KeyDerivation::localKek(std::move(pin), std::move(salt), m_params));
    std::vector<QByteArray> keys = co_await std::move(deriving);
    co_return std::move(keys[0]);
}

void KeyManagementService::prepareDerivation() const
{
    // The task copies the parameters and not this, so it may still run after the service is gone.
    // Nothing waits for it.
    QThreadPool::globalInstance()->start([params = m_params] { prepareArgon2Memory(params); });
}

QString KeyManagementService::generateSalt() const
{
    return KeyDerivation::generateSalt();
}

QByteArray KeyManagementService::generateDek() const
{
    return secureRandomBytes(kKeyLength);
}

QString KeyManagementService::generateRecoveryWords() const
{
    // 16 bytes become twelve words. The raw entropy is wiped once the phrase exists, as whoever
    // holds it can rebuild the words.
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
