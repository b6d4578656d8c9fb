/*
 * Turns the view preferences into the JSON text of a setting and back, using fixed name tables for
 * the enum values. Reading goes from the setting rows to the text and then to its members, and
 * falls back to defaults instead of failing. Writing uses the same tables, so fromJson reads back
 * what toJson wrote.
 */
#include "app/features/students/seating_plan/seating_view_prefs.h"

#include "packages/class_register/classes/setting_key.h"
#include "packages/class_register/classes/settings_snapshot.h"

#include <nlohmann/json.hpp>

#include <array>

namespace sorvantik {

namespace {

// The index in the table is the numeric enum value, in both directions, so the names must stand in
// the order of the enumerators. They are also the stored form: renaming one makes stored choices
// read as the default.
constexpr std::array<const char*, 4> nameFormatNames{"firstLast", "lastFirst", "firstOnly", "lastOnly"};
constexpr std::array<const char*, 5> seatMetricNames{"none", "avgParticipation", "oral", "written", "total"};

template<typename E, std::size_t N>
std::optional<E> named(const std::array<const char*, N>& names, const QString& name)
{
    // The match is exact, including case.
    for (std::size_t i = 0; i < N; ++i) {
        if (name == QLatin1String(names[i])) {
            return static_cast<E>(i);
        }
    }
    return std::nullopt;
}

// The member's text, or none when it is missing or no text.
std::optional<QString> textMember(const nlohmann::ordered_json& object, const char* member)
{
    const auto found = object.find(member);
    if (found == object.end() || !found->is_string()) {
        return std::nullopt;
    }
    return QString::fromStdString(found->get<std::string>());
}

}  // namespace

QString nameOf(NameFormat nameFormat)
{
    // For an enum value beyond the table, at throws std::out_of_range, so a new enumerator needs
    // its name added.
    return QLatin1String(nameFormatNames.at(static_cast<std::size_t>(nameFormat)));
}

QString nameOf(SeatMetric metric)
{
    return QLatin1String(seatMetricNames.at(static_cast<std::size_t>(metric)));
}

std::optional<NameFormat> nameFormatNamed(const QString& name)
{
    return named<NameFormat>(nameFormatNames, name);
}

std::optional<SeatMetric> seatMetricNamed(const QString& name)
{
    return named<SeatMetric>(seatMetricNames, name);
}

SeatingViewPrefs SeatingViewPrefs::fromSettings(const QList<AppSettingEntity>& rows)
{
    const SettingsSnapshot settings = SettingsSnapshot::of(rows);
    if (!settings.has(SettingKeys::seatingViewPrefs)) {
        return {};
    }
    return fromJson(settings.read(SettingKeys::seatingViewPrefs));
}

SeatingViewPrefs SeatingViewPrefs::fromJson(const QString& text)
{
    // The last argument turns parse exceptions off: malformed text gives a discarded value, which
    // fails the object check below.
    const nlohmann::ordered_json json = nlohmann::ordered_json::parse(text.toStdString(), nullptr, false);
    if (!json.is_object()) {
        return {};
    }
    SeatingViewPrefs prefs;
    // The members are read independently: {"nameFormat":"lastOnly","metric":"Note"} keeps lastOnly
    // and falls back to none for the metric.
    if (const auto name = textMember(json, "nameFormat")) {
        prefs.nameFormat = nameFormatNamed(*name).value_or(NameFormat::firstLast);
    }
    if (const auto name = textMember(json, "metric")) {
        prefs.metric = seatMetricNamed(*name).value_or(SeatMetric::none);
    }
    return prefs;
}

QString SeatingViewPrefs::toJson() const
{
    // The ordered variant keeps members in insertion order, so equal preferences give identical
    // text.
    nlohmann::ordered_json json;
    json["nameFormat"] = nameOf(nameFormat).toStdString();
    json["metric"] = nameOf(metric).toStdString();
    return QString::fromStdString(json.dump());
}

}  // namespace sorvantik
