#include "app/core/prefs/app_prefs.h"

#include <QSet>
#include <QUuid>

namespace sorvantik {

AppPrefs::AppPrefs(std::shared_ptr<KeyValueStore> store)
    : m_store(std::move(store))
    , m_values(m_store->readAll())
{
}

void AppPrefs::throwTypeMismatch(const QString& key)
{
    throw StateError(QStringLiteral("Einstellung %1 hat einen anderen Werttyp als erwartet.").arg(key));
}

void AppPrefs::restore(const QString& key, quint64 generation, const std::optional<QVariant>& previous)
{
    if (m_generation.value(key) != generation) {
        return;
    }
    if (previous) {
        m_values.insert(key, *previous);
    } else {
        m_values.remove(key);
    }
}

QCoro::Task<void> AppPrefs::writeValue(QString key, QVariant value)
{
    const int type = value.typeId();
    if (type != QMetaType::QString && type != QMetaType::Bool && type != QMetaType::LongLong) {
        throw ArgumentError(QStringLiteral(
            "value: Kein Prefs-Werttyp – erlaubt sind String, bool, int. Neuen Typ in AppPrefs.write ergänzen."));
    }
    const std::optional<QVariant> previous =
        m_values.contains(key) ? std::optional<QVariant>(m_values.value(key)) : std::nullopt;
    m_values.insert(key, value);
    const quint64 generation = ++m_generation[key];

    bool stored = false;
    try {
        stored = co_await m_store->set(key, value);
    } catch (...) {
        restore(key, generation, previous);
        throw;
    }
    if (!stored) {
        restore(key, generation, previous);
        throw StateError(QStringLiteral("Einstellung ") + key + QStringLiteral(" wurde nicht gespeichert."));
    }
}

QCoro::Task<void> AppPrefs::removeValue(QString key)
{
    const std::optional<QVariant> previous =
        m_values.contains(key) ? std::optional<QVariant>(m_values.value(key)) : std::nullopt;
    m_values.remove(key);
    const quint64 generation = ++m_generation[key];

    bool removed = false;
    try {
        removed = co_await m_store->remove(key);
    } catch (...) {
        restore(key, generation, previous);
        throw;
    }
    if (!removed) {
        restore(key, generation, previous);
        throw StateError(QStringLiteral("Einstellung ") + key + QStringLiteral(" wurde nicht entfernt."));
    }
}

QCoro::Task<void> AppPrefs::wipeAccountScoped()
{
    QSet<QString> keep;
    for (const PrefKeyInfo& info : PrefKeys::all) {
        if (info.scope != PrefScope::account) {
            keep.insert(info.storageKey());
        }
    }
    const QStringList snapshot = m_values.keys();
    for (const QString& key : snapshot) {
        if (keep.contains(key)) {
            continue;
        }
        m_values.remove(key);
        ++m_generation[key];
        // The store's answer is not checked here: the memory copy is already clean and the
        // next start reads only what the store still holds.
        co_await m_store->remove(key);
    }
}

QCoro::Task<void> AppPrefs::mintDeviceIdentity()
{
    co_await write(PrefKeys::syncClientId, QUuid::createUuid().toString(QUuid::WithoutBraces));
}

QCoro::Task<void> AppPrefs::ensureDeviceIdentity(Preparation prepare)
{
    if (read(PrefKeys::syncClientId)) {
        co_return;
    }
    co_await prepare();
    co_await mintDeviceIdentity();
}

QCoro::Task<void> AppPrefs::renewDeviceIdentity(Preparation prepare)
{
    co_await prepare();
    co_await mintDeviceIdentity();
}

QCoro::Task<void> AppPrefs::adoptDeviceIdentity(QString identity)
{
    co_await write(PrefKeys::syncClientId, std::move(identity));
}

}  // namespace sorvantik
