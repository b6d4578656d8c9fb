/*
 * Gives each stored secret a fixed key and attribute set and moves it between callers and the
 * platform's SecureStore. The named getters, savers and deleters go through the private read(),
 * write() and remove(), which add the cache and the hidden state around the keychain call. The
 * device mark and the final group removal call store() directly and so pass by both. Running tasks
 * use the service's members after each await, so the service must outlive them.
 */
#include "app/core/services/secure_storage/secure_storage_service.h"

#include "packages/core/app_error.h"
#include "packages/crypto/secure_memory.h"

#include <QStringList>

#include <exception>
#include <functional>
#include <vector>

namespace sorvantik {

const QString SecureStorageService::kItemGroup = QStringLiteral("sorvantik");
const QString SecureStorageService::kDeviceMarkGroup = QStringLiteral("sorvantik_device_mark");

namespace {

// These are the names under which items lie in the keychain; after a change to one, an item stored
// under the old name is no longer found.
const QString kToken = QStringLiteral("jwt_token");
const QString kDek = QStringLiteral("user_dek");
const QString kVault = QStringLiteral("lock_vault");
const QString kDeviceMark = QStringLiteral("device_mark");
const QString kLockVersion = QStringLiteral("lock_version");
const QString kWrappedDek = QStringLiteral("wrapped_dek");

// Pairs the keychain key with the name under which getWebUntisData() returns the value.
struct WebUntisItem
{
    QString key;
    QString field;
};

// In the order they are written and deleted.
const QList<WebUntisItem>& webUntisItems()
{
    // saveWebUntisData() addresses these by position: indexes 0 to 3 match its first four
    // parameters, and the last entry must stay the person id.
    static const QList<WebUntisItem> items{
        {QStringLiteral("wu_server"), QStringLiteral("server")},
        {QStringLiteral("wu_school"), QStringLiteral("school")},
        {QStringLiteral("wu_username"), QStringLiteral("username")},
        {QStringLiteral("wu_password"), QStringLiteral("password")},
        {QStringLiteral("wu_person_id"), QStringLiteral("personId")},
    };
    return items;
}

// Gives "bio_local_kek_a" or "bio_local_kek_b". The name without a suffix is the older item that
// deleteLegacyLockArtifacts() removes.
QString bioSlotKey(BioSlot slot)
{
    return QStringLiteral("bio_local_kek_") + (slot == BioSlot::a ? QStringLiteral("a") : QStringLiteral("b"));
}

// Runs one step of a clean-up that must go on after a failure; keeps the first failure.
QCoro::Task<void> attempt(std::function<QCoro::Task<void>()> step, std::exception_ptr& firstFailure)
{
    try {
        // The call stands inside the try too, because a step may throw before it returns a task:
        // the group removal does so when store() finds no keychain.
        auto running = step();
        co_await std::move(running);
    } catch (...) {
        if (!firstFailure) {
            firstFailure = std::current_exception();
        }
    }
}

}  // namespace

SecureStorageService::SecureStorageService(std::shared_ptr<SecureStore> store)
    : m_store(std::move(store))
{
}

SecureStore& SecureStorageService::store() const
{
    // There is deliberately no fallback (such as a plain file) when the platform has no keychain.
    if (!m_store) {
        throw StateError(QStringLiteral("Auf diesem System gibt es keinen sicheren Speicher für Schlüssel"));
    }
    return *m_store;
}

// After the group come thisDeviceOnly and biometric. Biometric slots set both, the device mark
// only the first, standard items neither.
SecureItemAttributes SecureStorageService::attributesOf(AttributeSet set)
{
    switch (set) {
    case AttributeSet::standard:
        return {kItemGroup, false, false};
    case AttributeSet::biometric:
        return {kItemGroup, true, true};
    case AttributeSet::deviceMark:
        return {kDeviceMarkGroup, true, false};
    }
    return {};
}

// Looks at the hidden state first, then the cache, then the keychain; only standard items use the
// cache.
QCoro::Task<std::optional<QString>> SecureStorageService::read(QString key, AttributeSet set)
{
    // Comes before the cache and the keychain, so a hidden item looks like a missing one and a
    // hidden biometric slot is not even asked for.
    if (m_hidden) {
        co_return std::nullopt;
    }
    const bool cached = set == AttributeSet::standard;
    if (cached) {
        if (auto hit = m_cache.find(key)) {
            co_return std::move(*hit);
        }
    }
    auto reading = store().read(key, attributesOf(set));
    // A failure leaves here before the put below, so an unreachable keychain is not remembered as
    // a missing item.
    std::optional<QString> value = co_await std::move(reading);
    if (cached) {
        m_cache.put(key, value);
    }
    co_return value;
}

QCoro::Task<void> SecureStorageService::write(QString key, AttributeSet set, QString value)
{
    if (m_hidden) {
        throw StateError(QStringLiteral("Der sichere Speicher hält eine frühere Installation verborgen"));
    }
    auto writing = store().write(key, value, attributesOf(set));
    co_await std::move(writing);
    // The cache follows only after the keychain has accepted the value; a failed write leaves the
    // earlier entry in place.
    if (set == AttributeSet::standard) {
        m_cache.put(key, value);
    }
}

// Has no check of the hidden state, unlike read() and write(), because deleteAll() must be able to
// clear the items while they are hidden.
QCoro::Task<void> SecureStorageService::remove(QString key, AttributeSet set)
{
    auto removing = store().remove(key, attributesOf(set));
    co_await std::move(removing);
    if (set == AttributeSet::standard) {
        // Stores the absence instead of dropping the entry, so the next read of a deleted item is
        // answered without the keychain.
        m_cache.put(key, std::nullopt);
    }
}

QCoro::Task<std::optional<QString>> SecureStorageService::getAuthToken()
{
    return read(kToken, AttributeSet::standard);
}

QCoro::Task<void> SecureStorageService::saveAuthToken(QString token)
{
    return write(kToken, AttributeSet::standard, std::move(token));
}

QCoro::Task<void> SecureStorageService::deleteAuthToken()
{
    return remove(kToken, AttributeSet::standard);
}

QCoro::Task<std::optional<QString>> SecureStorageService::getDek()
{
    return read(kDek, AttributeSet::standard);
}

QCoro::Task<bool> SecureStorageService::hasDek()
{
    auto reading = read(kDek, AttributeSet::standard);
    std::optional<QString> dek = co_await std::move(reading);
    if (!dek) {
        co_return false;
    }
    // Only the presence matters here, so the text goes to the wipe helper before the answer is
    // returned.
    secureWipeIfSole(*dek);
    co_return true;
}

QCoro::Task<void> SecureStorageService::saveDek(QString dek)
{
    return write(kDek, AttributeSet::standard, std::move(dek));
}

QCoro::Task<void> SecureStorageService::deleteDek()
{
    return remove(kDek, AttributeSet::standard);
}

QCoro::Task<std::optional<QString>> SecureStorageService::getVault()
{
    return read(kVault, AttributeSet::standard);
}

QCoro::Task<void> SecureStorageService::saveVault(QString vault)
{
    return write(kVault, AttributeSet::standard, std::move(vault));
}

QCoro::Task<void> SecureStorageService::deleteVault()
{
    return remove(kVault, AttributeSet::standard);
}

QCoro::Task<std::optional<QString>> SecureStorageService::getBioSlot(BioSlot slot)
{
    return read(bioSlotKey(slot), AttributeSet::biometric);
}

QCoro::Task<void> SecureStorageService::saveBioSlot(BioSlot slot, QString value)
{
    // A fresh item binds to the biometrics enrolled now; an update would keep the old binding.
    auto removing = remove(bioSlotKey(slot), AttributeSet::biometric);
    co_await std::move(removing);
    // The old item is already gone at this point, so a write that fails leaves the slot empty.
    auto writing = write(bioSlotKey(slot), AttributeSet::biometric, std::move(value));
    co_await std::move(writing);
}

QCoro::Task<void> SecureStorageService::deleteBioSlot(BioSlot slot)
{
    return remove(bioSlotKey(slot), AttributeSet::biometric);
}

// The map has all five fields even when nothing is stored; a missing item appears as a field
// without a value. A failing read ends the whole call.
QCoro::Task<QMap<QString, std::optional<QString>>> SecureStorageService::getWebUntisData()
{
    QMap<QString, std::optional<QString>> data;
    for (const WebUntisItem& item : webUntisItems()) {
        auto reading = read(item.key, AttributeSet::standard);
        std::optional<QString> value = co_await std::move(reading);
        data.insert(item.field, std::move(value));
    }
    co_return data;
}

QCoro::Task<void> SecureStorageService::saveWebUntisData(QString server, QString school, QString username,
                                                         QString password, std::optional<QString> personId)
{
    const QStringList values{server, school, username, password};
    // Writes one item after the other with no rollback: if the third write fails, server and
    // school are new while username and password keep their old values.
    for (int i = 0; i < values.size(); ++i) {
        auto writing = write(webUntisItems().at(i).key, AttributeSet::standard, values.at(i));
        co_await std::move(writing);
    }
    if (personId) {
        auto writing = write(webUntisItems().last().key, AttributeSet::standard, *personId);
        co_await std::move(writing);
    }
}

QCoro::Task<void> SecureStorageService::deleteWebUntisData()
{
    for (const WebUntisItem& item : webUntisItems()) {
        auto removing = remove(item.key, AttributeSet::standard);
        co_await std::move(removing);
    }
}

// Either item alone is enough. The second is read only when the first is missing, and both
// answers, absences included, stay in the cache.
QCoro::Task<bool> SecureStorageService::hasLegacyLockArtifacts()
{
    auto readingVersion = read(kLockVersion, AttributeSet::standard);
    const std::optional<QString> version = co_await std::move(readingVersion);
    if (version) {
        co_return true;
    }
    auto readingWrapped = read(kWrappedDek, AttributeSet::standard);
    const std::optional<QString> wrapped = co_await std::move(readingWrapped);
    co_return wrapped.has_value();
}

QCoro::Task<void> SecureStorageService::deleteLegacyLockArtifacts()
{
    static const QStringList kStandardLegacy{kWrappedDek, QStringLiteral("local_kdf_salt"),
                                             QStringLiteral("device_secret"), QStringLiteral("lock_failed_attempts"),
                                             QStringLiteral("lock_lockout_until")};
    for (const QString& key : kStandardLegacy) {
        auto removing = remove(key, AttributeSet::standard);
        co_await std::move(removing);
    }
    // Uses the biometric attribute set, unlike the standard items above, so no cache entry is made
    // for it.
    auto removingBio = remove(QStringLiteral("bio_local_kek"), AttributeSet::biometric);
    co_await std::move(removingBio);
    // The version goes last because hasLegacyLockArtifacts() looks for it: if an earlier removal
    // fails, a stored version is still there and the clean-up is asked for again.
    auto removingVersion = remove(kLockVersion, AttributeSet::standard);
    co_await std::move(removingVersion);
}

// Not a coroutine itself, so without a keychain the error comes out of the call and not out of the
// await. The same holds for writeDeviceMark().
QCoro::Task<std::optional<QString>> SecureStorageService::readDeviceMark()
{
    return store().read(kDeviceMark, attributesOf(AttributeSet::deviceMark));
}

QCoro::Task<void> SecureStorageService::writeDeviceMark(QString value)
{
    return store().write(kDeviceMark, std::move(value), attributesOf(AttributeSet::deviceMark));
}

void SecureStorageService::hideEarlierInstall()
{
    m_hidden = true;
    // Wipes the secrets already read; the keychain items themselves stay untouched.
    m_cache.close();
}

QCoro::Task<void> SecureStorageService::deleteAll()
{
    // A step may end early, since the legacy and WebUntis deletions stop at their own first
    // failure. If "wu_school" cannot be removed, that step never tries "wu_username". The group
    // removal at the end takes what the steps left, as well as items whose keys this service does
    // not know.
    const std::vector<std::function<QCoro::Task<void>()>> steps{
        [this] { return deleteAuthToken(); },
        [this] { return deleteDek(); },
        [this] { return deleteVault(); },
        [this] { return deleteBioSlot(BioSlot::a); },
        [this] { return deleteBioSlot(BioSlot::b); },
        [this] { return deleteLegacyLockArtifacts(); },
        [this] { return deleteWebUntisData(); },
        // The device mark lives in its own group and survives.
        [this] { return store().removeGroup(kItemGroup); },
    };
    std::exception_ptr firstFailure;
    for (const auto& step : steps) {
        auto running = attempt(step, firstFailure);
        co_await std::move(running);
    }
    // Runs after a failure too: an item whose own removal failed would still have its old value
    // here, although the group removal may have taken it from the keychain.
    m_cache.close();
    if (firstFailure) {
        // Leaves before the hidden state is cleared, so an incomplete deletion never brings the
        // earlier installation's items back into view.
        std::rethrow_exception(firstFailure);
    }
    m_hidden = false;
}

}  // namespace sorvantik
