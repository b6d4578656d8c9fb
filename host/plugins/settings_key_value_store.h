#pragma once

#include "app/core/platform/key_value_store.h"

#include <QSettings>

#include <memory>
#include <optional>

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
    // Writes the change of key to the file; a change that did not reach it is taken back.
    bool commit(const QString& key, const std::optional<QVariant>& previous);
    std::optional<QVariant> storedValue(const QString& key) const;
    QSettings& settings();
    std::unique_ptr<QSettings> m_settings;
};

}  // namespace sorvantik
