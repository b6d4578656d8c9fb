#pragma once

#include "packages/crypto/data_encryption_service.h"
#include "packages/schema/schedules_table.h"
#include "packages/timetable/i_schedule_repository.h"

#include <memory>

namespace sorvantik {

class AppDatabase;

// Lessons over `schedules`: period and duration are field cipher texts of their decimal digits
// under the row's id. A row that does not decrypt, parse or form a validity fails the whole read;
// a watch delivers that error and ends.
class ScheduleRepositoryImpl final : public IScheduleRepository
{
public:
    ScheduleRepositoryImpl(std::shared_ptr<AppDatabase> database, std::shared_ptr<DataEncryptionService> encryption);

    Stream<QList<ScheduleEntity>> watchSchedulesForDateRange(DaySpan span, QString label) override;
    QCoro::Task<QList<ScheduleEntity>> getSchedulesForClass(QString classId) override;
    Stream<QList<ScheduleEntity>> watchAllSchedulesForClass(QString classId) override;
    // Updates write only the columns that differ from the stored row; a row unchanged is not written.
    QCoro::Task<void> changeClassSchedules(QString classId, ScheduleDecision decide) override;

    static ScheduleEntity decode(const DataEncryptionService& encryption, const db::Schedule& row);
    static QList<ScheduleEntity> decodeAll(const DataEncryptionService& encryption, const QList<db::Schedule>& rows);

private:
    Stream<QList<ScheduleEntity>> watchStrict(QString sql, QList<SqlValue> args);

    std::shared_ptr<AppDatabase> m_database;
    std::shared_ptr<DataEncryptionService> m_encryption;
};

}  // namespace sorvantik
