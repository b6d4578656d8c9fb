#pragma once

#include "app/core/platform/key_value_store.h"

#include <QSettings>

#include <memory>

namespace sorvantik {

// The preferences' backing store: QSettings in the user's configuration folder.
class SettingsKeyValueStore final : public KeyValueStore
{
public:
    SettingsKeyValueStore();
    explicit SettingsKeyValueStore(const QString& filePath);

    QVariantMap readAll() const override;
    QCoro::Task<bool> set(QString key, QVariant value) override;
    QCoro::Task<bool> remove(QString key) override;

private:
    bool flush();
    std::unique_ptr<QSettings> m_settings;
};

}  // namespace sorvantik
