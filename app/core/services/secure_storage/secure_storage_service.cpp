#include "app/core/services/secure_storage/secure_storage_service.h"

#include "packages/core/app_error.h"

#include <QStringList>

#include <exception>
#include <functional>

namespace sorvantik {

const QString SecureStorageService::kItemGroup = QStringLiteral("sorvantik");
const QString SecureStorageService::kDeviceMarkGroup = QStringLiteral("sorvantik_device_mark");

namespace {

const QString kToken = QStringLiteral("jwt_token");
const QString kDek = QStringLiteral("user_dek");
const QString kVault = QStringLiteral("lock_vault");
const QString kDeviceMark = QStringLiteral("device_mark");
const QString kLockVersion = QStringLiteral("lock_version");
const QString kWrappedDek = QStringLiteral("wrapped_dek");

struct WebUntisItem
{
    QString key;
    QString field;
};

// In the order they are written and deleted.
const QList<WebUntisItem>& webUntisItems()
{
    static const QList<WebUntisItem> items{
        {QStringLiteral("wu_server"), QStringLiteral("server")},
        {QStringLiteral("wu_school"), QStringLiteral("school")},
        {QStringLiteral("wu_username"), QStringLiteral("username")},
        {QStringLiteral("wu_password"), QStringLiteral("password")},
        {QStringLiteral("wu_person_id"), QStringLiteral("personId")},
    };
    return items;
}

QString bioSlotKey(BioSlot slot)
{
    return QStringLiteral("bio_local_kek_") + (slot == BioSlot::a ? QStringLiteral("a") : QStringLiteral("b"));
}

// Runs one step of a clean-up that must go on after a failure; keeps the first failure.
QCoro::Task<void> attempt(std::function<QCoro::Task<void>()> step, std::exception_ptr& firstFailure)
{
    try {
        co_await step();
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

QCoro::Task<std::optional<QString>> SecureStorageService::read(QString key, AttributeSet set)
{
    if (m_hidden) {
        co_return std::nullopt;
    }
    const bool cached = set == AttributeSet::standard;
    if (cached) {
        const auto hit = m_cache.constFind(key);
        if (hit != m_cache.constEnd()) {
            co_return *hit;
        }
    }
    std::optional<QString> value = co_await store().read(key, attributesOf(set));
    if (cached) {
        m_cache.insert(key, value);
    }
    co_return value;
}

QCoro::Task<void> SecureStorageService::write(QString key, AttributeSet set, QString value)
{
    if (m_hidden) {
        throw StateError(QStringLiteral("Der sichere Speicher hält eine frühere Installation verborgen"));
    }
    co_await store().write(key, value, attributesOf(set));
    if (set == AttributeSet::standard) {
        m_cache.insert(key, value);
    }
}

QCoro::Task<void> SecureStorageService::remove(QString key, AttributeSet set)
{
    co_await store().remove(key, attributesOf(set));
    if (set == AttributeSet::standard) {
        m_cache.insert(key, std::nullopt);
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
    co_await remove(bioSlotKey(slot), AttributeSet::biometric);
    co_await write(bioSlotKey(slot), AttributeSet::biometric, std::move(value));
}

QCoro::Task<void> SecureStorageService::deleteBioSlot(BioSlot slot)
{
    return remove(bioSlotKey(slot), AttributeSet::biometric);
}

QCoro::Task<QMap<QString, std::optional<QString>>> SecureStorageService::getWebUntisData()
{
    QMap<QString, std::optional<QString>> data;
    for (const WebUntisItem& item : webUntisItems()) {
        std::optional<QString> value = co_await read(item.key, AttributeSet::standard);
        data.insert(item.field, std::move(value));
    }
    co_return data;
}

QCoro::Task<void> SecureStorageService::saveWebUntisData(QString server, QString school, QString username,
                                                         QString password, std::optional<QString> personId)
{
    const QStringList values{server, school, username, password};
    for (int i = 0; i < values.size(); ++i) {
        co_await write(webUntisItems().at(i).key, AttributeSet::standard, values.at(i));
    }
    if (personId) {
        co_await write(webUntisItems().last().key, AttributeSet::standard, *personId);
    }
}

QCoro::Task<void> SecureStorageService::deleteWebUntisData()
{
    for (const WebUntisItem& item : webUntisItems()) {
        co_await remove(item.key, AttributeSet::standard);
    }
}

QCoro::Task<bool> SecureStorageService::hasLegacyLockArtifacts()
{
    const std::optional<QString> version = co_await read(kLockVersion, AttributeSet::standard);
    if (version) {
        co_return true;
    }
    const std::optional<QString> wrapped = co_await read(kWrappedDek, AttributeSet::standard);
    co_return wrapped.has_value();
}

QCoro::Task<void> SecureStorageService::deleteLegacyLockArtifacts()
{
    static const QStringList kStandardLegacy{kWrappedDek, QStringLiteral("local_kdf_salt"),
                                             QStringLiteral("device_secret"), QStringLiteral("lock_failed_attempts"),
                                             QStringLiteral("lock_lockout_until")};
    for (const QString& key : kStandardLegacy) {
        co_await remove(key, AttributeSet::standard);
    }
    co_await remove(QStringLiteral("bio_local_kek"), AttributeSet::biometric);
    co_await remove(kLockVersion, AttributeSet::standard);
}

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
    m_cache.clear();
}

QCoro::Task<void> SecureStorageService::deleteAll()
{
    std::exception_ptr firstFailure;
    co_await attempt([this] { return deleteAuthToken(); }, firstFailure);
    co_await attempt([this] { return deleteDek(); }, firstFailure);
    co_await attempt([this] { return deleteVault(); }, firstFailure);
    co_await attempt([this] { return deleteBioSlot(BioSlot::a); }, firstFailure);
    co_await attempt([this] { return deleteBioSlot(BioSlot::b); }, firstFailure);
    co_await attempt([this] { return deleteLegacyLockArtifacts(); }, firstFailure);
    co_await attempt([this] { return deleteWebUntisData(); }, firstFailure);
    // The device mark lives in its own group and survives.
    co_await attempt([this] { return store().removeGroup(kItemGroup); }, firstFailure);
    m_cache.clear();
    if (firstFailure) {
        std::rethrow_exception(firstFailure);
    }
    m_hidden = false;
}

}  // namespace sorvantik
