#include "packages/class_register/classes/settings_snapshot.h"

namespace sorvantik {

SettingsSnapshot SettingsSnapshot::of(const QList<AppSettingEntity>& rows)
{
    SettingsSnapshot snapshot;
    for (const AppSettingEntity& row : rows) {
        snapshot.m_values.insert(row.key, row.value);
    }
    return snapshot;
}

}  // namespace sorvantik
