#pragma once

#include "app/core/platform/key_value_store.h"

#include <QSettings>
#include <QThreadPool>

#include <memory>
#include <optional>

namespace sorvantik {

// The preferences' backing store: QSettings in the user's configuration folder. Reading happens
// once, at start; each change is written to the file (with its fsync) on one writer thread of its
// own, one change after the other in the order they were made, so a slow disk never holds up the
// window. Changes still being written when the store goes are written before it is gone.
class SettingsKeyValueStore final : public KeyValueStore
{
public:
    SettingsKeyValueStore();
    explicit SettingsKeyValueStore(const QString& filePath);
    ~SettingsKeyValueStore() override;

    QVariantMap readAll() const override;
    QCoro::Task<bool> set(QString key, QVariant value) override;
    QCoro::Task<bool> remove(QString key) override;

private:
    // Writes the change of key (none: its removal) on the writer thread.
    QCoro::Task<bool> write(QString key, std::optional<QString> value);
    std::unique_ptr<QSettings> m_settings;
    std::unique_ptr<QThreadPool> m_writer;
};

}  // namespace sorvantik
