#include "packages/crypto/field_decryptor.h"

#include "packages/core/app_error.h"
#include "packages/crypto/data_encryption_service.h"
#include "packages/crypto/field_number_text.h"

namespace sorvantik {

FieldDecryptor::FieldDecryptor(const DataEncryptionService& encryption, qsizetype capacity)
    : m_capacity(qMax<qsizetype>(capacity, 2))
    , m_mainThread(std::this_thread::get_id())
    , m_key(encryption.rawKey())
{
}

FieldDecryptor::~FieldDecryptor()
{
    revoke();
}

void FieldDecryptor::throwRevoked()
{
    throw StateError(QStringLiteral("Der Schlüssel der Sitzung ist entfernt; es wird nichts mehr entschlüsselt."));
}

FieldDecryptor::Lease FieldDecryptor::lease() const
{
    const std::thread::id self = std::this_thread::get_id();
    std::shared_ptr<const SecretBytes> key;
    {
        const std::lock_guard lock(m_servicesMutex);
        if (isRevoked()) {
            throwRevoked();
        }
        if (const auto found = m_services.find(self); found != m_services.end()) {
            return Lease(*this, found->second);
        }
        key = m_key;
    }
    // Keyed outside the lock; the key copy held here stays valid even when a revoke comes meanwhile.
    auto service = std::make_shared<const DataEncryptionService>(key->bytes());
    const std::lock_guard lock(m_servicesMutex);
    if (isRevoked()) {
        throwRevoked();
    }
    m_services.emplace(self, service);
    return Lease(*this, std::move(service));
}

void FieldDecryptor::revoke()
{
    m_revoked.store(true, std::memory_order_release);
    {
        const std::lock_guard lock(m_cacheMutex);
        m_current.clear();
        m_previous.clear();
    }
    std::map<std::thread::id, std::shared_ptr<const DataEncryptionService>> services;
    std::shared_ptr<const SecretBytes> key;
    {
        const std::lock_guard lock(m_servicesMutex);
        services.swap(m_services);
        key.swap(m_key);
    }
    // A lease still running keeps its service until it ends; the key bytes are wiped with the last holder.
}

qsizetype FieldDecryptor::cachedCount() const
{
    const std::lock_guard lock(m_cacheMutex);
    return m_current.size() + m_previous.size();
}

std::optional<QString> FieldDecryptor::cached(const QString& cipherText, const FieldCryptoContext& context) const
{
    std::unique_lock lock(m_cacheMutex, std::defer_lock);
    if (std::this_thread::get_id() == m_mainThread) {
        if (!lock.try_lock()) {
            return std::nullopt;
        }
    } else {
        lock.lock();
    }
    const auto matches = [&](const Opened& opened) {
        return opened.recordId == context.recordId && opened.field == context.field.text();
    };
    if (const auto found = m_current.constFind(cipherText); found != m_current.cend()) {
        return matches(*found) ? std::optional<QString>(found->plain) : std::nullopt;
    }
    const auto older = m_previous.find(cipherText);
    if (older == m_previous.end() || !matches(*older)) {
        return std::nullopt;
    }
    // Used again: into the current generation, so it outlives the next turn.
    const QString plain = older->plain;
    m_current.insert(cipherText, std::move(*older));
    m_previous.erase(older);
    return plain;
}

void FieldDecryptor::keep(const QString& cipherText, const FieldCryptoContext& context, const QString& plain) const
{
    std::unique_lock lock(m_cacheMutex, std::defer_lock);
    if (std::this_thread::get_id() == m_mainThread) {
        if (!lock.try_lock()) {
            return;
        }
    } else {
        lock.lock();
    }
    // Checked under the lock revoke() clears with: an open that raced the revocation is not kept.
    if (isRevoked()) {
        return;
    }
    if (m_current.size() >= m_capacity / 2) {
        m_previous = std::move(m_current);
        m_current = {};
    }
    m_current.insert(cipherText, Opened{context.recordId, context.field.text(), plain});
}

QString FieldDecryptor::Lease::decryptField(const QString& cipherText, const FieldCryptoContext& context) const
{
    if (m_owner->isRevoked()) {
        throwRevoked();
    }
    if (std::optional<QString> plain = m_owner->cached(cipherText, context)) {
        return std::move(*plain);
    }
    QString plain = m_service->decryptField(cipherText, context);
    m_owner->keep(cipherText, context, plain);
    return plain;
}

std::optional<double> FieldDecryptor::Lease::decryptFieldDouble(const std::optional<QString>& cipherText,
                                                                const FieldCryptoContext& context) const
{
    if (!cipherText || cipherText->isEmpty()) {
        return std::nullopt;
    }
    return parseFieldNumber(decryptField(*cipherText, context));
}

}  // namespace sorvantik
