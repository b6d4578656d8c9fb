#pragma once

#include "app/core/database/watch/reader_watch.h"
#include "app/features/students/data/daily_student_status_mapper.h"
#include "packages/class_register/students/i_daily_student_status_repository.h"

#include <memory>

namespace sorvantik {

class AppDatabase;
class DataEncryptionService;

// Daily statuses over `daily_student_statuses`, read only, decrypted on the database worker
// through the session's decryptor. Strict: one row that does not decode fails the read (a watch
// delivers that error and goes on). Class-wide lists go through the pupil's current class and
// carry no order. Once the decryptor is revoked a read fails and a watch delivers nothing more.
class DailyStudentStatusRepositoryImpl final : public IDailyStudentStatusRepository
{
public:
    // Without a decryptor the repository keeps one of its own over the service's key.
    DailyStudentStatusRepositoryImpl(std::shared_ptr<AppDatabase> database,
                                     std::shared_ptr<DataEncryptionService> encryption,
                                     std::shared_ptr<FieldDecryptor> decryptor = nullptr);

    Stream<QList<DailyStudentStatusEntity>> watchStatusesForStudent(QString studentId) override;
    // The class-wide watches deliver an equal list only once.
    Stream<QList<DailyStudentStatusEntity>> watchStatusesForClass(QString classId) override;
    QCoro::Task<QList<DailyStudentStatusEntity>> getStatusesForClass(QString classId) override;
    Stream<QList<DailyStudentStatusEntity>> watchStatusesForClassAndDate(QString classId, CalendarDay date) override;

    const FieldDecryptor& decryptor() const { return *m_decryptor; }

private:
    // With `narrowed`, a re-run after a few changed statuses reads those alone.
    Stream<QList<DailyStudentStatusEntity>> watch(QString sql, QList<SqlValue> args, bool newestFirst,
                                                  bool suppressEqual,
                                                  std::optional<NarrowedSelect> narrowed = std::nullopt) const;

    std::shared_ptr<AppDatabase> m_database;
    std::shared_ptr<FieldDecryptor> m_decryptor;
};

}  // namespace sorvantik
