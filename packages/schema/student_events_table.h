/*
 * Declares the table student_events as a row struct and a definition, from which TableDefinition
 * derives the CREATE statement, the row mapping and the column metadata. The permitted event types
 * come from StudentEventRegistry, so the table's CHECK follows the registry at the moment the
 * statement is built.
 */
#pragma once

#include "packages/core/time/calendar_day.h"
#include "packages/core/time/instant.h"
#include "packages/core/student_event_registry.h"
#include "packages/schema/companion.h"
#include "packages/schema/schema_entity.h"
#include "packages/schema/sql_values.h"
#include "packages/schema/table_definition.h"

#include <QString>
#include <QStringList>

namespace sorvantik::db {

// A day marker of a pupil (homework or material missing); present while set, deleted when cleared.
struct StudentEvent
{
    // Fields stay in the order of columnList, because rows are built by position. Three of them
    // are QString, so swapping two would still compile and mix up their values.
    QString id;
    QString studentId;
    CalendarDay date;
    QString eventType;
    Instant updatedAt;

    friend bool operator==(const StudentEvent&, const StudentEvent&) = default;
};

struct StudentEventsTable : TableDefinition<StudentEventsTable, StudentEvent>
{
    static constexpr std::string_view sqlName = "student_events";
    static constexpr std::string_view rowName = "StudentEvent";
    static constexpr std::string_view companionName = "StudentEventsCompanion";
    static constexpr int schemaPosition = 14;
    // The id has no client default and must be given on insert, unlike updated_at. Where SQLite
    // enforces foreign keys, deleting a student deletes these rows too.
    static constexpr auto columnList = std::tuple(
        column<&StudentEvent::id>("id", "id"),
        column<&StudentEvent::studentId>("student_id", "studentId")
            .withConstraint("REFERENCES students (id) ON DELETE CASCADE"),
        column<&StudentEvent::date>("date", "date"), column<&StudentEvent::eventType>("event_type", "eventType"),
        column<&StudentEvent::updatedAt>("updated_at", "updatedAt").withClientDefault(ClientDefault::currentInstant));
    static constexpr std::array<std::string_view, 1> primaryKeyColumns{"id"};

    static QStringList customConstraints()
    {
        QStringList eventTypes;
        for (const StudentEventType& type : StudentEventRegistry::all()) {
            eventTypes.append(type.id);
        }
        // Two types a and b give CHECK (event_type IN ('a', 'b')). An existing table keeps its old
        // list, since CREATE TABLE IF NOT EXISTS does not alter it.
        return {QStringLiteral("CHECK (event_type IN (%1))").arg(sqlValues(eventTypes))};
    }
    static QList<IndexDefinition> indexes()
    {
        // The unique index allows one row per student, day and event type, although the primary
        // key is the id alone.
        return {{6, QStringLiteral("CREATE INDEX IF NOT EXISTS idx_student_events_student_id ON "
                                   "student_events (student_id)")},
                {25, QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS uq_student_events_key ON "
                                    "student_events (student_id, date, event_type)")}};
    }
};

using StudentEventsCompanion = Companion<StudentEventsTable>;

}  // namespace sorvantik::db

SORVANTIK_SCHEMA_ENTITY(sorvantik::db::StudentEventsTable)
