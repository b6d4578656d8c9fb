#include "app/core/auth/sign_in/crypto_bootstrap_service.h"

#include "app/core/auth/sign_in/initial_sync.h"
#include "app/core/providers/api_providers.h"
#include "app/core/providers/core_providers.h"
#include "app/core/security/key_wiper.h"
#include "app/core/session/session_establishment_service.h"
#include "packages/crypto/data_encryption_service.h"
#include "packages/crypto/secure_memory.h"
#include "packages/injection/container.h"
#include "packages/observability/app_logger.h"

namespace sorvantik {

namespace {

const QString kNotRunning = QStringLiteral("Kein laufender Krypto-Bootstrap (begin() fehlt).");

// A copy with its own buffer: the caller wipes its array, this one is wiped on clear.
QByteArray ownCopy(const QByteArray& bytes)
{
    return QByteArray(bytes.constData(), bytes.size());
}

}  // namespace

CryptoBootstrapService::CryptoBootstrapService(Container& root)
    : m_root(root)
{
}

CryptoBootstrapService::~CryptoBootstrapService()
{
    clear();
}

void CryptoBootstrapService::begin(QByteArray kek)
{
    clear();
    const auto keys = m_root.read(keyManagementServiceProvider);
    m_kek = ownCopy(kek);
    secureWipeIfSole(kek);
    m_dek = keys->generateDek();
    m_words = keys->generateRecoveryWords();
}

QCoro::Task<void> CryptoBootstrapService::confirmAndUpload()
{
    const auto self = shared_from_this();
    if (!m_kek || !m_dek || !m_words) {
        throw StateError(kNotRunning);
    }
    const auto keys = m_root.read(keyManagementServiceProvider);
    const auto authApi = m_root.read(authApiProvider);
    // Copies: a begin or clear while the derivation runs must not pull the keys from under it.
    QByteArray kek = ownCopy(*m_kek);
    QByteArray dek = ownCopy(*m_dek);
    KeyWiper wiper{&kek, &dek};
    const QString words = *m_words;

    auto deriving = keys->deriveRecoveryKeys(words);
    RecoveryKeys recovery = co_await std::move(deriving);
    KeyWiper recoveryWiper{&recovery.encryptionKey};
    const QString underPassword = keys->encryptDEK(dek, kek);
    const QString underRecovery = keys->encryptDEK(dek, recovery.encryptionKey);
    wiper.wipeNow();
    recoveryWiper.wipeNow();

    auto uploading = authApi->cryptoBootstrap(underPassword, underRecovery, recovery.authKey);
    co_await std::move(uploading);
    // The account's keys are the ones of these words now, however the set-up ends.
    if (m_words == words) {
        m_uploaded = true;
    }
}

QCoro::Task<void> CryptoBootstrapService::finalize()
{
    const auto self = shared_from_this();
    if (!m_dek) {
        throw StateError(kNotRunning);
    }
    // A holder of its own: clear() wipes the set-up's copy whatever the session does with this one.
    auto key = std::make_shared<const SecretBytes>(QByteArray(m_dek->constData(), m_dek->size()));
    auto reading = m_root.read(secureStorageProvider)->getAuthToken();
    const std::optional<QString> token = co_await std::move(reading);
    if (!token) {
        throw StateError(QStringLiteral("Kein Zugangs-Token für den Bootstrap-Abschluss – Re-Login nötig."));
    }

    auto establishing =
        m_root.read(sessionEstablishmentProvider)->establish(*token, std::move(key), SessionSource::cryptoBootstrap);
    const EstablishedSession session = co_await std::move(establishing);

    // The keys are on the server: a failed synchronisation must not make the teacher confirm
    // again (that upload would be refused), so it is only logged, as after a sign-in.
    auto syncing =
        runInitialSync(session.container, QStringLiteral("Initialer Sync im Bootstrap fehlgeschlagen (offline?)"));
    co_await std::move(syncing);

    try {
        auto writing = writeEncryptionCanary(session.container);
        co_await std::move(writing);
    } catch (...) {
        AppLogger::warn(QStringLiteral("Canary-Anlage im Bootstrap fehlgeschlagen – der Login zieht sie nach"),
                        LogArea::auth, std::current_exception());
    }
    clear();
}

void CryptoBootstrapService::clear()
{
    if (m_kek) {
        secureWipe(*m_kek);
    }
    if (m_dek) {
        secureWipe(*m_dek);
    }
    m_kek.reset();
    m_dek.reset();
    m_words.reset();
    m_uploaded = false;
}

QCoro::Task<void> CryptoBootstrapService::writeEncryptionCanary(SessionContainer container)
{
    const QString canary = container->read(dataEncryptionServiceProvider)->encryptEnvelopeString();
    auto sending = container->read(userApiProvider)->setEncryptionCheck(canary);
    co_await std::move(sending);
}

}  // namespace sorvantik
