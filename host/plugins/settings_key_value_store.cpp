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

bool SettingsKeyValueStore::flush()
{
    // A write counts only once it reached the file.
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}

QCoro::Task<bool> SettingsKeyValueStore::set(QString key, QVariant value)
{
    m_settings->setValue(key, encode(value));
    co_return flush();
}

QCoro::Task<bool> SettingsKeyValueStore::remove(QString key)
{
    m_settings->remove(key);
    co_return flush();
}

}  // namespace sorvantik
