/*
 * Declares how a pupil's status for one day is held in memory and stored in SQLite.
 * DailyStudentStatus is the row, DailyStudentStatusesTable pairs each of its fields with a column
 * and adds the key and the indexes, and the macro at the end checks the table type at compile
 * time. A field added to the struct also needs its entry in columnList.
 */
#pragma once

#include "packages/core/time/calendar_day.h"
#include "packages/core/time/instant.h"
#include "packages/schema/companion.h"
#include "packages/schema/schema_entity.h"
#include "packages/schema/table_definition.h"

#include <QString>

#include <optional>

namespace sorvantik::db {

// The absence of a pupil on one day; absence type and late minutes are ciphertexts written together.
struct DailyStudentStatus
{
    QString id;
    QString studentId;
    CalendarDay date;
    std::optional<QString> encryptedAbsenceType;
    std::optional<QString> encryptedLateMinutes;
    Instant updatedAt;

    // Compares updatedAt too: a row whose instant has a fraction of a second differs from the same
    // row read back, because instants are stored in whole seconds.
    friend bool operator==(const DailyStudentStatus&, const DailyStudentStatus&) = default;
};

struct DailyStudentStatusesTable : TableDefinition<DailyStudentStatusesTable, DailyStudentStatus>
{
    static constexpr std::string_view sqlName = "daily_student_statuses";
    static constexpr std::string_view rowName = "DailyStudentStatus";
    static constexpr std::string_view companionName = "DailyStudentStatusesCompanion";
    static constexpr int schemaPosition = 15;
    // id has no client default, so an insert has to bring one, while updated_at falls back to the
    // current instant.
    static constexpr auto columnList =
        std::tuple(column<&DailyStudentStatus::id>("id", "id"),
                   column<&DailyStudentStatus::studentId>("student_id", "studentId")
                       .withConstraint("REFERENCES students (id) ON DELETE CASCADE"),
                   column<&DailyStudentStatus::date>("date", "date"),
                   column<&DailyStudentStatus::encryptedAbsenceType>("encrypted_absence_type", "encryptedAbsenceType"),
                   column<&DailyStudentStatus::encryptedLateMinutes>("encrypted_late_minutes", "encryptedLateMinutes"),
                   column<&DailyStudentStatus::updatedAt>("updated_at", "updatedAt")
                       .withClientDefault(ClientDefault::currentInstant));
    static constexpr std::array<std::string_view, 1> primaryKeyColumns{"id"};

    static QList<IndexDefinition> indexes()
    {
        // The unique index allows one row per pupil and day, whatever the id: a second row for the
        // same pupil on 2024-03-05 fails, one for 2024-03-06 is accepted.
        return {{7, QStringLiteral("CREATE INDEX IF NOT EXISTS idx_daily_student_statuses_student_id ON "
                                   "daily_student_statuses (student_id)")},
                {14, QStringLiteral("CREATE INDEX IF NOT EXISTS idx_daily_student_statuses_date ON "
                                    "daily_student_statuses (date)")},
                {21, QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS uq_daily_student_statuses_day ON "
                                    "daily_student_statuses (student_id, date)")}};
    }
};

using DailyStudentStatusesCompanion = Companion<DailyStudentStatusesTable>;

}  // namespace sorvantik::db

SORVANTIK_SCHEMA_ENTITY(sorvantik::db::DailyStudentStatusesTable)
