#pragma once

#include "app/features/grades/data/grade_mapper.h"
#include "app/features/grades/data/grade_row_writer.h"
#include "packages/class_register/grades/ports/i_daily_entry_repository.h"

#include <memory>

namespace sorvantik {

class AppDatabase;
class DataEncryptionService;

// A student's day over three tables: the participation grade (grades without assessment), the
// markers (student_events) and the absence (daily_student_statuses). Each mutation reads the day,
// applies the change and writes only what differs, in one transaction with one update time.
//
// A stored row of the day whose cipher text is damaged is overwritten by the next write that
// concerns it (a damaged status row by any write of the day, since it would break the coverage of
// the whole week); rows under another key or in a newer format are refused with a message.
class DailyEntryRepositoryImpl final : public IDailyEntryRepository
{
public:
    DailyEntryRepositoryImpl(std::shared_ptr<AppDatabase> database, std::shared_ptr<DataEncryptionService> encryption);

    QCoro::Task<void> mutate(QString studentId, CalendarDay date, Change change) override;

private:
    std::shared_ptr<AppDatabase> m_database;
    std::shared_ptr<DataEncryptionService> m_encryption;
    std::shared_ptr<GradeMapper> m_mapper;
    GradeRowWriter m_writer;
};

}  // namespace sorvantik
