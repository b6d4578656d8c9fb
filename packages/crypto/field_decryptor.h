#pragma once

#include "packages/crypto/field_crypto_context.h"
#include "packages/crypto/secret_bytes.h"

#include <QHash>
#include <QString>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace sorvantik {

class DataEncryptionService;

// Opens the field cipher texts of one session key on any thread: each thread decrypts with a
// service keyed for it once, and all threads share one cache of opened fields. The thread that made
// the decryptor (the main thread) never waits for the cache: when a worker holds it, that lookup is
// a miss. revoke() (sign-out, lock, a new key) empties the cache and drops the keyed services before
// it returns; from then on every open throws, also in a run that began before, and nothing opened
// afterwards is cached.
class FieldDecryptor
{
public:
    // Fields, about 200 bytes each with their cipher texts: a class's year of grades and statuses.
    static constexpr qsizetype defaultCapacity = 65536;

    explicit FieldDecryptor(const DataEncryptionService& encryption, qsizetype capacity = defaultCapacity);
    ~FieldDecryptor();
    FieldDecryptor(const FieldDecryptor&) = delete;
    FieldDecryptor& operator=(const FieldDecryptor&) = delete;

    // One thread's opens with that thread's keyed service; stays on the thread that took it.
    class Lease
    {
    public:
        // Throws DecryptFailure as DataEncryptionService does, StateError once the key was revoked.
        QString decryptField(const QString& cipherText, const FieldCryptoContext& context) const;
        // Absent or empty text gives no number; a text that is no number throws FormatException.
        std::optional<double> decryptFieldDouble(const std::optional<QString>& cipherText,
                                                 const FieldCryptoContext& context) const;

    private:
        friend class FieldDecryptor;
        Lease(const FieldDecryptor& owner, std::shared_ptr<const DataEncryptionService> service)
            : m_owner(&owner)
            , m_service(std::move(service))
        {
        }
        const FieldDecryptor* m_owner;
        std::shared_ptr<const DataEncryptionService> m_service;
    };

    // Throws StateError once the key was revoked.
    Lease lease() const;

    void revoke();
    bool isRevoked() const { return m_revoked.load(std::memory_order_acquire); }
    // The error of an open or read after the revocation.
    [[noreturn]] static void throwRevoked();

    // Fields held by the cache (either generation).
    qsizetype cachedCount() const;

private:
    struct Opened
    {
        QString recordId;
        QString field;
        QString plain;
    };

    std::optional<QString> cached(const QString& cipherText, const FieldCryptoContext& context) const;
    void keep(const QString& cipherText, const FieldCryptoContext& context, const QString& plain) const;

    const qsizetype m_capacity;
    const std::thread::id m_mainThread;
    std::atomic<bool> m_revoked{false};
    std::shared_ptr<const SecretBytes> m_key;
    mutable std::mutex m_servicesMutex;
    mutable std::map<std::thread::id, std::shared_ptr<const DataEncryptionService>> m_services;
    // Two generations: a full current one becomes the previous one, so the fields read last stay.
    mutable std::mutex m_cacheMutex;
    mutable QHash<QString, Opened> m_current;
    mutable QHash<QString, Opened> m_previous;
};

}  // namespace sorvantik
