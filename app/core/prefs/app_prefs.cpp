#include "app/core/prefs/app_prefs.h"

#include <QSet>
#include <QUuid>

namespace sorvantik {

AppPrefs::AppPrefs(std::shared_ptr<KeyValueStore> store)
    : m_store(std::move(store))
    , m_values(m_store->readAll())
    , m_stored(m_values)
{
}

bool AppPrefs::holds(const QVariantMap& values, const QString& key, const QVariant& value)
{
    const auto found = values.constFind(key);
    return found != values.cend() && found->typeId() == value.typeId() && *found == value;
}

void AppPrefs::throwTypeMismatch(const QString& key)
{
    throw StateError(QStringLiteral("Einstellung %1 hat einen anderen Werttyp als erwartet.").arg(key));
}

void AppPrefs::restore(const QString& key, quint64 generation)
{
    // A newer change of the key decides for itself. Otherwise memory goes back to what the store
    // answered last, not to the value before this change: that one may have been refused too.
    if (m_generation.value(key) != generation) {
        return;
    }
    if (m_stored.contains(key)) {
        m_values.insert(key, m_stored.value(key));
    } else {
        m_values.remove(key);
    }
}

QCoro::Task<void> AppPrefs::writeValue(QString key, QVariant value)
{
    const int type = value.typeId();
    if (type != QMetaType::QString && type != QMetaType::Bool && type != QMetaType::LongLong) {
        throw ArgumentError(
            QStringLiteral(
                "Kein Prefs-Werttyp – erlaubt sind String, bool, int. Neuen Typ in AppPrefs.write ergänzen."),
            QStringLiteral("value"));
    }
    // The value the store already holds, with no other change of the key since: nothing to write.
    // A sign-in of the same account stores its address and flags again, each a file write with its
    // flush that the sign-in waited for.
    if (holds(m_values, key, value) && holds(m_stored, key, value)) {
        co_return;
    }
    m_values.insert(key, value);
    const quint64 generation = ++m_generation[key];

    bool stored = false;
    try {
        auto answer = m_store->set(key, value);
        stored = co_await std::move(answer);
    } catch (...) {
        restore(key, generation);
        throw;
    }
    if (!stored) {
        restore(key, generation);
        throw StateError(QStringLiteral("Einstellung ") + key + QStringLiteral(" wurde nicht gespeichert."));
    }
    m_stored.insert(key, value);
}

QCoro::Task<void> AppPrefs::removeValue(QString key)
{
    if (!m_values.contains(key) && !m_stored.contains(key)) {
        co_return;
    }
    m_values.remove(key);
    const quint64 generation = ++m_generation[key];

    bool removed = false;
    try {
        auto answer = m_store->remove(key);
        removed = co_await std::move(answer);
    } catch (...) {
        restore(key, generation);
        throw;
    }
    if (!removed) {
        restore(key, generation);
        throw StateError(QStringLiteral("Einstellung ") + key + QStringLiteral(" wurde nicht entfernt."));
    }
    m_stored.remove(key);
}

QCoro::Task<void> AppPrefs::wipeAccountScoped()
{
    QSet<QString> keep;
    for (const PrefKeyInfo& info : PrefKeys::all) {
        if (info.scope != PrefScope::account) {
            keep.insert(info.storageKey());
        }
    }
    // Every key is tried; a refused removal stays in memory (as in the store) and fails the wipe
    // once the others are gone, so no wipe claims success over a surviving account value.
    std::exception_ptr failure;
    const QStringList snapshot = m_values.keys();
    for (const QString& key : snapshot) {
        if (keep.contains(key)) {
            continue;
        }
        try {
            auto removal = removeValue(key);
            co_await std::move(removal);
        } catch (...) {
            if (!failure) {
                failure = std::current_exception();
            }
        }
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

QCoro::Task<void> AppPrefs::mintDeviceIdentity()
{
    QString identity = QUuid::createUuid().toString(QUuid::WithoutBraces);
    auto stored = write(PrefKeys::syncClientId, std::move(identity));
    co_await std::move(stored);
}

QCoro::Task<void> AppPrefs::ensureDeviceIdentity(Preparation prepare)
{
    if (read(PrefKeys::syncClientId)) {
        co_return;
    }
    auto preparation = prepare();
    co_await std::move(preparation);
    auto mint = mintDeviceIdentity();
    co_await std::move(mint);
}

QCoro::Task<void> AppPrefs::renewDeviceIdentity(Preparation prepare)
{
    auto preparation = prepare();
    co_await std::move(preparation);
    auto mint = mintDeviceIdentity();
    co_await std::move(mint);
}

QCoro::Task<void> AppPrefs::adoptDeviceIdentity(QString identity)
{
    auto stored = write(PrefKeys::syncClientId, std::move(identity));
    co_await std::move(stored);
}

}  // namespace sorvantik
