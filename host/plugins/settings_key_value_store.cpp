#include "host/plugins/settings_key_value_store.h"

#include <QCoroFuture>
#include <QtConcurrentRun>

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

// Writes one change to the file through an object of this thread's own (QSettings objects of
// one file in different threads share its contents safely). A change counts only once it reached
// the file; one that did not is taken back, since QSettings would otherwise write it with the next
// sync of any object of that file.
bool writeThrough(const QString& file, QSettings::Format format, const QString& key,
                  const std::optional<QString>& value)
{
    QSettings settings(file, format);
    const std::optional<QVariant> previous =
        settings.contains(key) ? std::optional<QVariant>(settings.value(key)) : std::nullopt;
    if (value) {
        settings.setValue(key, *value);
    } else {
        settings.remove(key);
    }
    settings.sync();
    if (settings.status() == QSettings::NoError) {
        return true;
    }
    if (previous) {
        settings.setValue(key, *previous);
    } else {
        settings.remove(key);
    }
    return false;
}

std::unique_ptr<QThreadPool> writerThread()
{
    auto writer = std::make_unique<QThreadPool>();
    // One thread: the changes reach the file in the order they were made.
    writer->setMaxThreadCount(1);
    writer->setExpiryTimeout(-1);
    return writer;
}

}  // namespace

SettingsKeyValueStore::SettingsKeyValueStore()
    : m_settings(std::make_unique<QSettings>())
    , m_writer(writerThread())
{
}

SettingsKeyValueStore::SettingsKeyValueStore(const QString& filePath)
    : m_settings(std::make_unique<QSettings>(filePath, QSettings::IniFormat))
    , m_writer(writerThread())
{
}

SettingsKeyValueStore::~SettingsKeyValueStore()
{
    m_writer->waitForDone();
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

QCoro::Task<bool> SettingsKeyValueStore::write(QString key, std::optional<QString> value)
{
    const QString file = m_settings->fileName();
    const QSettings::Format format = m_settings->format();
    // Awaited without touching this object again: the store may be gone by the time the write ends.
    auto writing = QtConcurrent::run(m_writer.get(), &writeThrough, file, format, key, value);
    co_return co_await writing;
}

QCoro::Task<bool> SettingsKeyValueStore::set(QString key, QVariant value)
{
    return write(std::move(key), encode(value));
}

QCoro::Task<bool> SettingsKeyValueStore::remove(QString key)
{
    return write(std::move(key), std::nullopt);
}

}  // namespace sorvantik
