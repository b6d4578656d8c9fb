/*
 * Describes the local table of downloaded holidays: a struct holds one row in C++ form, and the
 * definition beside it maps each field to its column, sets the key and adds a CHECK on the type.
 * The key and the CHECK repeat column names as plain text, so a column renamed in the list has to
 * be renamed there too.
 */
#pragma once

#include "packages/core/time/calendar_day.h"
#include "packages/core/school_year/holiday_type.h"
#include "packages/schema/companion.h"
#include "packages/schema/schema_entity.h"
#include "packages/schema/sql_values.h"
#include "packages/schema/table_definition.h"

#include <QString>
#include <QStringList>

namespace sorvantik::db {

// A downloaded holiday of one country, region and school year; local to the device.
struct HolidayCacheEntry
{
    QString country;
    QString region;
    QString schoolYear;
    CalendarDay startDate;
    CalendarDay endDate;
    QString name;
    QString holidayType;

    friend bool operator==(const HolidayCacheEntry&, const HolidayCacheEntry&) = default;
};

struct HolidayCacheEntriesTable : TableDefinition<HolidayCacheEntriesTable, HolidayCacheEntry>
{
    static constexpr std::string_view sqlName = "holiday_cache_entries";
    static constexpr std::string_view rowName = "HolidayCacheEntry";
    static constexpr std::string_view companionName = "HolidayCacheEntriesCompanion";
    static constexpr int schemaPosition = 26;
    static constexpr auto columnList = std::tuple(
        column<&HolidayCacheEntry::country>("country", "country"),
        column<&HolidayCacheEntry::region>("region", "region"),
        column<&HolidayCacheEntry::schoolYear>("school_year", "schoolYear"),
        column<&HolidayCacheEntry::startDate>("start_date", "startDate"),
        column<&HolidayCacheEntry::endDate>("end_date", "endDate"), column<&HolidayCacheEntry::name>("name", "name"),
        column<&HolidayCacheEntry::holidayType>("holiday_type", "holidayType"));
    // Name and type are outside the key: two holidays of the same country, region and school year
    // with the same start and end date collide, even when their names differ.
    static constexpr std::array<std::string_view, 5> primaryKeyColumns{"country", "region", "school_year", "start_date",
                                                                       "end_date"};

    static QStringList customConstraints()
    {
        // The allowed texts come from toWire, so the CHECK follows a changed spelling, but a type
        // added to HolidayType is refused until it is listed here.
        const QStringList types{toWire(HolidayType::school), toWire(HolidayType::publicHoliday)};
        return {QStringLiteral("CHECK (holiday_type IN (%1))").arg(sqlValues(types))};
    }
};

using HolidayCacheEntriesCompanion = Companion<HolidayCacheEntriesTable>;

}  // namespace sorvantik::db

SORVANTIK_SCHEMA_ENTITY(sorvantik::db::HolidayCacheEntriesTable)
