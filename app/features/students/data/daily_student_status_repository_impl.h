#pragma once

#include "app/features/students/data/daily_student_status_mapper.h"
#include "packages/class_register/students/i_daily_student_status_repository.h"

#include <memory>

namespace sorvantik {

class AppDatabase;

// Daily statuses over `daily_student_statuses`, read only. Strict: one row that does not decode
// fails the read. Class-wide lists go through the pupil's current class and carry no order.
class DailyStudentStatusRepositoryImpl final : public IDailyStudentStatusRepository
{
public:
    DailyStudentStatusRepositoryImpl(std::shared_ptr<AppDatabase> database,
                                     std::shared_ptr<DataEncryptionService> encryption);

    Stream<QList<DailyStudentStatusEntity>> watchStatusesForStudent(QString studentId) override;
    // The class-wide watches deliver an equal list only once.
    Stream<QList<DailyStudentStatusEntity>> watchStatusesForClass(QString classId) override;
    QCoro::Task<QList<DailyStudentStatusEntity>> getStatusesForClass(QString classId) override;
    Stream<QList<DailyStudentStatusEntity>> watchStatusesForClassAndDate(QString classId, CalendarDay date) override;

    const DailyStudentStatusMapper& mapper() const { return *m_mapper; }

private:
    std::shared_ptr<AppDatabase> m_database;
    std::shared_ptr<DailyStudentStatusMapper> m_mapper;
};

}  // namespace sorvantik
