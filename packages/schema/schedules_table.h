/*
 * Stores the lessons that repeat for a class: a weekday, a step in weeks and the dates that bound
 * their validity. These are stored in the clear and can be used in SQL conditions, while period
 * and duration are encrypted and can be compared as numbers only after decryption. Rows belong to
 * a class through class_id and are deleted with it.
 */
#pragma once

#include "packages/core/time/calendar_day.h"
#include "packages/core/time/instant.h"
#include "packages/schema/companion.h"
#include "packages/schema/schema_entity.h"
#include "packages/schema/table_definition.h"

#include <QString>

namespace sorvantik::db {

// A recurring lesson of a class; period and duration are ciphertexts of decimal numbers.
struct Schedule
{
    QString id;
    QString classId;
    // Runs from 1 to 7; the table's CHECK includes both ends and rejects 0 and 8.
    qint64 dayOfWeek;
    qint64 intervalWeeks;
    QString period;
    QString duration;
    CalendarDay validFrom;
    CalendarDay validUntil;
    Instant updatedAt;
    bool isManualOverride;

    friend bool operator==(const Schedule&, const Schedule&) = default;
};

struct SchedulesTable : TableDefinition<SchedulesTable, Schedule>
{
    static constexpr std::string_view sqlName = "schedules";
    static constexpr std::string_view rowName = "Schedule";
    static constexpr std::string_view companionName = "SchedulesCompanion";
    static constexpr int schemaPosition = 6;
    // A lesson inserted without bounds gets the smallest and largest database dates instead of
    // NULL, so a range test on valid_from and valid_until needs no NULL case. interval_weeks
    // defaults to 1, meaning every week, and is_manual_override to 0, meaning false.
    static constexpr auto columnList = std::tuple(
        column<&Schedule::id>("id", "id").withClientDefault(ClientDefault::uuidV4),
        column<&Schedule::classId>("class_id", "classId")
            .withConstraint("REFERENCES school_classes (id) ON DELETE CASCADE"),
        column<&Schedule::dayOfWeek>("day_of_week", "dayOfWeek"),
        column<&Schedule::intervalWeeks>("interval_weeks", "intervalWeeks").withDefault("1"),
        column<&Schedule::period>("period", "period"), column<&Schedule::duration>("duration", "duration"),
        column<&Schedule::validFrom>("valid_from", "validFrom").withClientDefault(ClientDefault::minDbDate),
        column<&Schedule::validUntil>("valid_until", "validUntil").withClientDefault(ClientDefault::maxDbDate),
        column<&Schedule::updatedAt>("updated_at", "updatedAt").withClientDefault(ClientDefault::currentInstant),
        column<&Schedule::isManualOverride>("is_manual_override", "isManualOverride").withDefault("0"));
    static constexpr std::array<std::string_view, 1> primaryKeyColumns{"id"};

    static QStringList customConstraints() { return {QStringLiteral("CHECK (day_of_week BETWEEN 1 AND 7)")}; }
    static QList<IndexDefinition> indexes()
    {
        // Not unique: a class may have several lessons, even on the same weekday.
        return {{5, QStringLiteral("CREATE INDEX IF NOT EXISTS idx_schedules_class_id ON schedules (class_id)")}};
    }
};

using SchedulesCompanion = Companion<SchedulesTable>;

}  // namespace sorvantik::db

SORVANTIK_SCHEMA_ENTITY(sorvantik::db::SchedulesTable)
