#pragma once

#include "app/core/platform/secure_store.h"
#include "app/core/services/secure_storage/secret_cache.h"

#include <QCoroTask>
#include <QMap>
#include <QString>

#include <memory>
#include <optional>

namespace sorvantik {

// The two biometric key slots.
enum class BioSlot { a, b };

// The only component that touches the keychain. Fixes each item's key and attribute set, caches
// the items read on hot paths, removes the items of older releases, and can hide an earlier
// installation's items until they are deleted. Used from the event loop only; one per process.
class SecureStorageService
{
public:
    // The item group of every item but the device mark.
    static const QString kItemGroup;
    static const QString kDeviceMarkGroup;

    explicit SecureStorageService(std::shared_ptr<SecureStore> store);

    QCoro::Task<std::optional<QString>> getAuthToken();
    QCoro::Task<void> saveAuthToken(QString token);
    QCoro::Task<void> deleteAuthToken();

    // The data key as Base64 text, kept while the device lock is off.
    // The caller wipes the text (secureWipe) once it has the key out of it.
    QCoro::Task<std::optional<QString>> getDek();
    // Whether a data key lies at rest, without a copy of it leaving the cache.
    QCoro::Task<bool> hasDek();
    QCoro::Task<void> saveDek(QString dek);
    QCoro::Task<void> deleteDek();

    // The device vault record (JSON text).
    QCoro::Task<std::optional<QString>> getVault();
    QCoro::Task<void> saveVault(QString vault);
    QCoro::Task<void> deleteVault();

    // Never cached: every read asks the keychain (and with it the teacher) again.
    QCoro::Task<std::optional<QString>> getBioSlot(BioSlot slot);
    QCoro::Task<void> saveBioSlot(BioSlot slot, QString value);
    QCoro::Task<void> deleteBioSlot(BioSlot slot);

    // Keys "server", "school", "username", "password", "personId", each a value or none.
    QCoro::Task<QMap<QString, std::optional<QString>>> getWebUntisData();
    // Without a person id an earlier stored one stays.
    QCoro::Task<void> saveWebUntisData(QString server, QString school, QString username, QString password,
                                       std::optional<QString> personId);
    QCoro::Task<void> deleteWebUntisData();

    QCoro::Task<bool> hasLegacyLockArtifacts();
    QCoro::Task<void> deleteLegacyLockArtifacts();

    // Not cached and not affected by hiding.
    QCoro::Task<std::optional<QString>> readDeviceMark();
    QCoro::Task<void> writeDeviceMark(QString value);

    // From now on reads find nothing and writes are refused, until a full deleteAll.
    void hideEarlierInstall();
    bool isHidden() const noexcept { return m_hidden; }

    // Deletes every item but the device mark. Runs every step even when one fails, then rethrows
    // the first failure (and stays hidden); clears the hidden state only when all succeeded.
    QCoro::Task<void> deleteAll();

private:
    enum class AttributeSet { standard, biometric, deviceMark };

    static SecureItemAttributes attributesOf(AttributeSet set);
    QCoro::Task<std::optional<QString>> read(QString key, AttributeSet set);
    QCoro::Task<void> write(QString key, AttributeSet set, QString value);
    QCoro::Task<void> remove(QString key, AttributeSet set);
    SecureStore& store() const;

    std::shared_ptr<SecureStore> m_store;
    // Last known value or known absence, for items of the cached (standard) set.
    SecretCache m_cache;
    bool m_hidden = false;
};

}  // namespace sorvantik
