/*
 * Turns one JSON entry into a HolidayFetchResult, with three outcomes: a result, none for an entry
 * to skip, or an exception for an unusable date. The dates are read before the type, so a bad date
 * throws even when the type is unknown.
 */
#include "app/core/providers/holidays/holiday_mapper.h"

#include "packages/core/app_error.h"
#include "packages/observability/app_logger.h"

#include <nlohmann/json.hpp>

namespace sorvantik {

namespace {

CalendarDay dayAt(const nlohmann::json& entry, const char* key)
{
    const auto found = entry.find(key);
    if (found == entry.end() || !found->is_string()) {
        throw FormatException(QStringLiteral("Ferien-Eintrag ohne ") + QString::fromLatin1(key));
    }
    return CalendarDay::parse(QString::fromStdString(found->get<std::string>()));
}

QString textAt(const nlohmann::json& entry, const char* key)
{
    // A missing key and a value that is not text both give an empty string, so such a type ends up
    // as unknown below and such a name gets the default.
    const auto found = entry.find(key);
    return found != entry.end() && found->is_string() ? QString::fromStdString(found->get<std::string>()) : QString();
}

}  // namespace

std::optional<HolidayFetchResult> HolidayMapper::fromJson(const nlohmann::json& entry)
{
    const CalendarDay start = dayAt(entry, "start_date");
    const CalendarDay end = dayAt(entry, "end_date");
    const QString typeText = textAt(entry, "type");
    HolidayType type = HolidayType::school;
    if (typeText == u"public") {
        type = HolidayType::publicHoliday;
    } else if (typeText != u"school") {
        return std::nullopt;
    }
    // Equal days pass: a holiday from 2025-05-01 to 2025-05-01 is a span of one day.
    if (start > end) {
        AppLogger::debug(QStringLiteral("Ferien-Eintrag mit Beginn nach dem Ende übersprungen: ") + start.toIso()
                             + QStringLiteral(" > ") + end.toIso(),
                         LogArea::holidays);
        return std::nullopt;
    }
    QString name = textAt(entry, "name");
    if (name.isEmpty()) {
        name = QStringLiteral("Freier Tag");
    }
    return HolidayFetchResult{name, start, end, type};
}

}  // namespace sorvantik
