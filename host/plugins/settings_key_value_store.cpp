#include "host/plugins/settings_key_value_store.h"

namespace sorvantik {

namespace {

// INI files keep no types: each value is written with a type tag so a boolean or an integer
// reads back as what was stored, not as text.
QString encode(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("b:true") : QStringLiteral("b:false");
    case QMetaType::Int:
    case QMetaType::LongLong:
        return QStringLiteral("i:") + QString::number(value.toLongLong());
    default:
        return QStringLiteral("s:") + value.toString();
    }
}

QVariant decode(const QVariant& stored)
{
    const QString text = stored.toString();
    const QStringView tag = QStringView(text).left(2);
    const QString rest = text.mid(2);
    if (tag == u"b:") {
        return rest == QLatin1String("true");
    }
    if (tag == u"i:") {
        bool ok = false;
        const qlonglong number = rest.toLongLong(&ok);
        return ok ? QVariant(number) : QVariant(text);
    }
    if (tag == u"s:") {
        return rest;
    }
    return text;
}

}  // namespace

SettingsKeyValueStore::SettingsKeyValueStore()
    : m_settings(std::make_unique<QSettings>())
{
}

SettingsKeyValueStore::SettingsKeyValueStore(const QString& filePath)
    : m_settings(std::make_unique<QSettings>(filePath, QSettings::IniFormat))
{
}

QVariantMap SettingsKeyValueStore::readAll() const
{
    QVariantMap all;
    const QStringList keys = m_settings->allKeys();
    for (const QString& key : keys) {
        all.insert(key, decode(m_settings->value(key)));
    }
    return all;
}

bool SettingsKeyValueStore::commit(const QString& key, const std::optional<QVariant>& previous)
{
    // A write counts only once it reached the file.
    m_settings->sync();
    if (m_settings->status() == QSettings::NoError) {
        return true;
    }
    // QSettings keeps a change that did not reach the file and writes it with the next sync:
    // take it back, so a refused change never lands later after all.
    if (previous) {
        m_settings->setValue(key, *previous);
    } else {
        m_settings->remove(key);
    }
    return false;
}

QSettings& SettingsKeyValueStore::settings()
{
    // QSettings keeps its first error for good: after a refused change, a fresh object judges
    // the next one by itself.
    if (m_settings->status() != QSettings::NoError) {
        m_settings = std::make_unique<QSettings>(m_settings->fileName(), m_settings->format());
    }
    return *m_settings;
}

std::optional<QVariant> SettingsKeyValueStore::storedValue(const QString& key) const
{
    return m_settings->contains(key) ? std::optional<QVariant>(m_settings->value(key)) : std::nullopt;
}

QCoro::Task<bool> SettingsKeyValueStore::set(QString key, QVariant value)
{
    QSettings& current = settings();
    const std::optional<QVariant> previous = storedValue(key);
    current.setValue(key, encode(value));
    co_return commit(key, previous);
}

QCoro::Task<bool> SettingsKeyValueStore::remove(QString key)
{
    QSettings& current = settings();
    const std::optional<QVariant> previous = storedValue(key);
    current.remove(key);
    co_return commit(key, previous);
}

}  // namespace sorvantik
