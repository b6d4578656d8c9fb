#pragma once

#include "app/core/platform/key_value_store.h"
#include "app/core/prefs/pref_key.h"
#include "packages/core/app_error.h"

#include <QCoroTask>
#include <QHash>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace sorvantik {

// The only door to the platform key-value store. Values are kept in memory after loading, so
// reads are immediate; a write changes the memory copy at once and completes when the store has
// answered. A write or removal the store refuses is undone in memory, so nothing claims a value
// the store does not hold. Writing the value the store holds, or removing a key it lacks, while no
// other change of the key is on its way, completes at once without asking the store.
class AppPrefs
{
public:
    using Preparation = std::function<QCoro::Task<void>()>;

    explicit AppPrefs(std::shared_ptr<KeyValueStore> store);

    template<typename T>
    std::optional<T> read(const PrefKey<T>& key) const;

    template<typename T>
    QCoro::Task<void> write(const PrefKey<T>& key, T value)
    {
        return writeValue(key.storageKey(), QVariant::fromValue(value));
    }

    template<typename T>
    QCoro::Task<void> remove(const PrefKey<T>& key)
    {
        return removeValue(key.storageKey());
    }

    // Removes every stored key except the device and vault preferences, including keys that
    // are not in the list at all. Tries every key; fails with the first refusal's StateError.
    QCoro::Task<void> wipeAccountScoped();

    // Mints a device identity only when none is stored; the preparation runs before minting.
    QCoro::Task<void> ensureDeviceIdentity(Preparation prepare);
    // Always runs the preparation, then replaces the identity with a new one.
    QCoro::Task<void> renewDeviceIdentity(Preparation prepare);
    QCoro::Task<void> adoptDeviceIdentity(QString identity);

private:
    QVariant rawValue(const QString& key) const { return m_values.value(key); }
    [[noreturn]] static void throwTypeMismatch(const QString& key);
    static bool holds(const QVariantMap& values, const QString& key, const QVariant& value);
    QCoro::Task<void> writeValue(QString key, QVariant value);
    QCoro::Task<void> removeValue(QString key);
    QCoro::Task<void> mintDeviceIdentity();
    void restore(const QString& key, quint64 generation);

    std::shared_ptr<KeyValueStore> m_store;
    QVariantMap m_values;
    // What the store holds as far as its answers tell: where a refused change goes back to.
    QVariantMap m_stored;
    // Bumped on every change of a key, so a late undo never overwrites a newer change.
    QHash<QString, quint64> m_generation;
};

template<typename T>
std::optional<T> AppPrefs::read(const PrefKey<T>& key) const
{
    const QString storageKey = key.storageKey();
    if (!m_values.contains(storageKey)) {
        return std::nullopt;
    }
    const QVariant value = rawValue(storageKey);
    const int type = value.typeId();
    if constexpr (std::is_same_v<T, QString>) {
        if (type == QMetaType::QString) {
            return value.toString();
        }
    } else if constexpr (std::is_same_v<T, bool>) {
        if (type == QMetaType::Bool) {
            return value.toBool();
        }
    } else {
        if (type == QMetaType::LongLong || type == QMetaType::Int || type == QMetaType::Long) {
            return value.toLongLong();
        }
    }
    throwTypeMismatch(storageKey);
}

}  // namespace sorvantik
