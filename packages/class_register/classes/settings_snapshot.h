#pragma once

#include "packages/class_register/classes/app_setting_entity.h"
#include "packages/class_register/classes/setting_key.h"

#include <QHash>
#include <QList>
#include <QString>

namespace sorvantik {

// A key-value view of the setting rows.
class SettingsSnapshot
{
public:
    static SettingsSnapshot of(const QList<AppSettingEntity>& rows);

    bool has(const SettingKey& key) const { return m_values.contains(key.name); }
    // The stored value, or the key's default when there is no row.
    QString read(const SettingKey& key) const { return m_values.value(key.name, key.defaultValue); }

    friend bool operator==(const SettingsSnapshot&, const SettingsSnapshot&) = default;

private:
    QHash<QString, QString> m_values;
};

}  // namespace sorvantik
