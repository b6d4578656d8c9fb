/*
 * Fetches the holidays of a region for a window and maps them one by one. Entries the mapper gives
 * up with none are left out and the rest keep their order, but a date that does not parse throws
 * through the loop and fails the whole fetch.
 */
#include "app/core/providers/holidays/holiday_remote_data_source.h"

#include "app/core/providers/holidays/holiday_mapper.h"
#include "packages/observability/app_logger.h"

#include <nlohmann/json.hpp>

namespace sorvantik {

HolidayRemoteDataSource::HolidayRemoteDataSource(std::shared_ptr<HolidayApi> api)
    : m_api(std::move(api))
{
}

QCoro::Task<QList<HolidayFetchResult>> HolidayRemoteDataSource::fetchHolidays(QString country, QString region,
                                                                              CalendarDay from, CalendarDay to)
{
    // Held locally so the client lives until the answer is in, even if this object goes away.
    const std::shared_ptr<HolidayApi> api = m_api;
    // Country DE with region BY asks for the subdivision DE-BY.
    const QString subdivision = country + u'-' + region;
    auto fetching = api->fetchHolidays(country, subdivision, from, to);
    const QList<nlohmann::json> entries = co_await std::move(fetching);
    QList<HolidayFetchResult> holidays;
    holidays.reserve(entries.size());
    for (const nlohmann::json& entry : entries) {
        if (auto holiday = HolidayMapper::fromJson(entry)) {
            holidays.append(std::move(*holiday));
            continue;
        }
        const auto type = entry.find("type");
        if (type != entry.end() && (*type == "school" || *type == "public")) {
            continue;  // a reversed span, logged by the mapper
        }
        // dump writes a JSON value of whatever kind, so a type that is a number can be logged too.
        const QString typeText = type != entry.end() ? QString::fromStdString(type->dump()) : QStringLiteral("null");
        AppLogger::debug(QStringLiteral("Ferien-Eintrag ohne bekannten Typ übersprungen: ") + typeText,
                         LogArea::holidays);
    }
    co_return holidays;
}

}  // namespace sorvantik
