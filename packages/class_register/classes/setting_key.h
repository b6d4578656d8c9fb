#pragma once

#include <QString>

namespace sorvantik {

// A text setting: its stored name and the value that a missing row reads as. Text settings
// are stored unchanged, so reading them cannot fail.
struct SettingKey
{
    QString name;
    QString defaultValue;
};

// The settings the class register reads and writes.
struct SettingKeys
{
    static inline const SettingKey country{QStringLiteral("country"), QStringLiteral("DE")};
    // No row: the country's default region.
    static inline const SettingKey region{QStringLiteral("region"), {}};
    static inline const SettingKey defaultExamSystem{QStringLiteral("default_exam_system"), {}};
    static inline const SettingKey defaultParticipationSystem{QStringLiteral("default_participation_system"), {}};
    // The seating plan's view preferences, in the seating plan's own format.
    static inline const SettingKey seatingViewPrefs{QStringLiteral("seating_view_prefs"), {}};
};

}  // namespace sorvantik
