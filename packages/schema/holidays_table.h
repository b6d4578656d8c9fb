/*
 * Stores both kinds of holiday entry in one table and lets the source column tell them apart. In
 * the row, source is plain text; a CHECK built from toWire limits it to two values of
 * HolidaySource, and the unique index then applies to the hidden spans alone.
 */
#pragma once

#include "packages/core/time/calendar_day.h"
#include "packages/core/school_year/holiday_source.h"
#include "packages/core/time/instant.h"
#include "packages/schema/companion.h"
#include "packages/schema/schema_entity.h"
#include "packages/schema/sql_values.h"
#include "packages/schema/table_definition.h"

#include <QString>
#include <QStringList>

namespace sorvantik::db {

// The teacher's own holidays: added by hand ("manual") or the hiding of a downloaded span ("suppressed").
struct Holiday
{
    QString id;
    QString encryptedName;
    CalendarDay startDate;
    CalendarDay endDate;
    QString schoolYear;
    QString source;
    Instant updatedAt;

    friend bool operator==(const Holiday&, const Holiday&) = default;
};

struct HolidaysTable : TableDefinition<HolidaysTable, Holiday>
{
    static constexpr std::string_view sqlName = "holidays";
    static constexpr std::string_view rowName = "Holiday";
    static constexpr std::string_view companionName = "HolidaysCompanion";
    static constexpr int schemaPosition = 7;
    // id and updated_at have client defaults. The encrypted name has none and is not optional, so
    // a suppressed entry needs one too.
    static constexpr auto columnList = std::tuple(
        column<&Holiday::id>("id", "id").withClientDefault(ClientDefault::uuidV4),
        column<&Holiday::encryptedName>("encrypted_name", "encryptedName"),
        column<&Holiday::startDate>("start_date", "startDate"), column<&Holiday::endDate>("end_date", "endDate"),
        column<&Holiday::schoolYear>("school_year", "schoolYear"), column<&Holiday::source>("source", "source"),
        column<&Holiday::updatedAt>("updated_at", "updatedAt").withClientDefault(ClientDefault::currentInstant));
    static constexpr std::array<std::string_view, 1> primaryKeyColumns{"id"};

    static QStringList customConstraints()
    {
        // "backend" never stands here: downloaded holidays live only in the cache.
        const QStringList sources{toWire(HolidaySource::manual), toWire(HolidaySource::suppressed)};
        return {QStringLiteral("CHECK (source IN (%1))").arg(sqlValues(sources))};
    }
    static QList<IndexDefinition> indexes()
    {
        // Hiding the same span twice fails, while two manual holidays may share their dates,
        // because the WHERE clause leaves them out of the index. The literal 'suppressed' has to
        // stay equal to toWire(HolidaySource::suppressed), or the index would no longer cover the
        // hidden spans.
        return {{26, QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS uq_holidays_suppressed ON "
                                    "holidays (start_date, end_date) WHERE source = 'suppressed'")}};
    }
};

using HolidaysCompanion = Companion<HolidaysTable>;

}  // namespace sorvantik::db

SORVANTIK_SCHEMA_ENTITY(sorvantik::db::HolidaysTable)
