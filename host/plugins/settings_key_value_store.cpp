#include "host/plugins/settings_key_value_store.h"

namespace sorvantik {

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
        all.insert(key, m_settings->value(key));
    }
    return all;
}

bool SettingsKeyValueStore::flush()
{
    // A write counts only once it reached the file.
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}

QCoro::Task<bool> SettingsKeyValueStore::set(QString key, QVariant value)
{
    m_settings->setValue(key, value);
    co_return flush();
}

QCoro::Task<bool> SettingsKeyValueStore::remove(QString key)
{
    m_settings->remove(key);
    co_return flush();
}

}  // namespace sorvantik
