/*
 * Test doubles and a simulated device for exercising the vault without a real keychain, preference
 * store, clock or biometric prompt. VaultDevice owns the fakes and wires them into a
 * LocalVaultService, while tests steer failures through the public fields of the fakes and then
 * act on the vault. Its readers go straight to the fake stores, past the services under test, so
 * they show what was really written. Key derivation runs with the cheap parameters.
 */
#pragma once

#include "app/core/prefs/app_prefs.h"
#include "app/core/security/key_management_service.h"
#include "app/core/security/local_vault_service.h"
#include "app/core/services/secure_storage/secure_storage_service.h"
#include "tests/support/fake_biometrics.h"
#include "tests/support/in_memory_key_value_store.h"
#include "tests/support/in_memory_secure_store.h"
#include "tests/support/manual_clock.h"
#include "tests/support/wait_for.h"

#include <QSet>

#include <memory>

namespace sorvantik::test {

// Preferences that refuse chosen keys ("set:lock_enabled", "remove:lock_biometric_enabled"), or
// whose platform call fails outright for them (`throwing`, same form).
class FailingKeyValueStore final : public InMemoryKeyValueStore
{
public:
    QSet<QString> failing;
    QSet<QString> throwing;

    QCoro::Task<bool> set(QString key, QVariant value) override
    {
        // Entries carry the operation as a prefix, so "set:lock_enabled" refuses the write of that
        // key but still lets its removal through. A refused write leaves the stored value as it
        // was.
        if (failing.contains(QStringLiteral("set:") + key)) {
            co_return false;
        }
        auto setting = InMemoryKeyValueStore::set(key, value);
        co_return co_await setting;
    }
    QCoro::Task<bool> remove(QString key) override
    {
        // Checked before `failing`, so a key listed in both sets throws instead of returning
        // false.
        if (throwing.contains(QStringLiteral("remove:") + key)) {
            throw StateError(QStringLiteral("Einstellungsspeicher nicht erreichbar"));
        }
        if (failing.contains(QStringLiteral("remove:") + key)) {
            co_return false;
        }
        auto removing = InMemoryKeyValueStore::remove(key);
        co_return co_await removing;
    }
};

class FakeDurability final : public SecureStorageDurability
{
public:
    bool failing = false;
    int calls = 0;
    QCoro::Task<void> ensureDurable() override
    {
        // Counted before the failure is raised, so a call that throws is included.
        ++calls;
        if (failing) {
            throw StateError(QStringLiteral("nicht dauerhaft"));
        }
        co_return;
    }
};

class RecordingFlagListener final : public ILockFlagListener
{
public:
    QList<bool> heard;
    void followLockFlag(bool enabled) override { heard.append(enabled); }
};

// One device: keychain, preferences and clock outlive the vault objects, so a "restart" builds
// a new vault (with empty caches) over the same stores.
struct VaultDevice
{
    // The stores and fakes have initialisers of their own and so exist before the constructor body
    // calls restart(), which passes them on.
    std::shared_ptr<InMemorySecureStore> keychain = std::make_shared<InMemorySecureStore>();
    std::shared_ptr<FailingKeyValueStore> prefsStore = std::make_shared<FailingKeyValueStore>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(Instant::fromEpochMillis(1'700'000'000'000));
    std::shared_ptr<FakeDurability> durability = std::make_shared<FakeDurability>();
    std::shared_ptr<FakeBiometrics> biometrics = std::make_shared<FakeBiometrics>();
    std::shared_ptr<RecordingFlagListener> listener = std::make_shared<RecordingFlagListener>();
    std::shared_ptr<SecureStorageService> storage;
    std::shared_ptr<AppPrefs> prefs;
    std::shared_ptr<LocalVaultService> vault;

    VaultDevice() { restart(); }

    // Storage and preferences are rebuilt first because the new vault is constructed from them. A
    // pointer to the earlier vault kept by a test still works on the same stores.
    void restart()
    {
        storage = std::make_shared<SecureStorageService>(keychain);
        prefs = std::make_shared<AppPrefs>(prefsStore);
        vault = std::make_shared<LocalVaultService>(
            std::make_shared<KeyManagementService>(KeyManagementService::cheapParams()), storage, prefs, biometrics,
            durability, listener, clock);
    }

    std::optional<QString> item(const QString& key) const
    {
        return keychain->valueOf(SecureStorageService::kItemGroup, key);
    }
    // None both when nothing is stored and when the stored text does not decode; use item() to
    // tell the two apart.
    std::optional<VaultRecord> record() const
    {
        const auto text = item(QStringLiteral("lock_vault"));
        return text ? VaultRecord::decode(*text) : std::nullopt;
    }
    bool hasPref(const char* key) const { return prefsStore->values.contains(QString::fromLatin1(key)); }
    // Moves the shared clock, so the time gained also holds after restart().
    void advance(int seconds) { clock->set(clock->now().plus(std::chrono::seconds(seconds))); }
};

}  // namespace sorvantik::test
