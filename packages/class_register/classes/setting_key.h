#pragma once

#include <QString>

namespace sorvantik {

// A typed setting: its stored name, how its value becomes text and back, and what a missing or
// unreadable row reads as. A decoder may throw; `SettingsSnapshot::read` then falls back.
template<typename T>
struct SettingKey
{
    QString name;
    T (*decode)(const QString& text);
    QString (*encode)(const T& value);
    T defaultValue;
};

// Every synchronised setting, with the codecs they use.
struct SettingKeys
{
    static QString identity(const QString& text) { return text; }
    // "1" and "0".
    static QString encodeBool(const bool& value);
    // True exactly for "1": anything else another device wrote reads false.
    static bool decodeBool(const QString& text);
    // Eight lower-case hex digits.
    static QString encodeArgb(const quint32& argb);
    // Hex digits only, at most 32 bits; anything else fails with "Kein ARGB-Hex".
    static quint32 decodeArgb(const QString& text);

    static inline const SettingKey<QString> country{QStringLiteral("country"), identity, identity,
                                                    QStringLiteral("DE")};
    // No row: the country's default region.
    static inline const SettingKey<QString> region{QStringLiteral("region"), identity, identity, {}};
    static inline const SettingKey<QString> defaultExamSystem{
        QStringLiteral("default_exam_system"), identity, identity, {}};
    static inline const SettingKey<QString> defaultParticipationSystem{
        QStringLiteral("default_participation_system"), identity, identity, {}};
    // The seating plan's view preferences, in the seating plan's own format.
    static inline const SettingKey<QString> seatingViewPrefs{
        QStringLiteral("seating_view_prefs"), identity, identity, {}};
    // The synchronised accent colour; 0 is none.
    static inline const SettingKey<quint32> themeColor{QStringLiteral("theme_color"), decodeArgb, encodeArgb, 0};
    // True while the teacher keeps an own time grid: a grid fetched from WebUntis is then not stored.
    static inline const SettingKey<bool> timegridOwned{QStringLiteral("timegrid_owned"), decodeBool, encodeBool, false};
    static inline const SettingKey<QString> retentionMode{QStringLiteral("retention_mode"), identity, identity, {}};
    static inline const SettingKey<QString> retentionAnnouncement{
        QStringLiteral("retention_announcement"), identity, identity, {}};
    static inline const SettingKey<QString> retentionLastPurge{
        QStringLiteral("retention_last_purge"), identity, identity, {}};
};

}  // namespace sorvantik
