#pragma once

#include "app/core/utils/row_decrypt_cache.h"
#include "app/features/grades/data/grade_mapper.h"
#include "app/features/grades/data/grade_row_writer.h"
#include "packages/class_register/grades/ports/i_grade_repository.h"
#include "packages/class_register/students/absence_type.h"

#include <memory>

namespace sorvantik {

class AppDatabase;
class DataEncryptionService;
class FieldDecryptor;

// The grades table: value and note encrypted per field under the row's deterministic id; every
// grade keeps the grading system it was written in. Lists are decrypted on the database worker as
// it reads them, through the session's decryptor (its cache shared by every thread); they skip
// undecodable rows (logged and reported). Once the decryptor is revoked a read fails and a watch
// delivers nothing more.
class GradeRepositoryImpl final : public IGradeRepository
{
public:
    // Without a decryptor the repository keeps one of its own over the service's key.
    GradeRepositoryImpl(std::shared_ptr<AppDatabase> database, std::shared_ptr<DataEncryptionService> encryption,
                        std::shared_ptr<FieldDecryptor> decryptor = nullptr);

    QCoro::Task<void> addGrade(QString assessmentId, std::optional<QString> note, QString studentId,
                               std::optional<Decimal> value) override;
    QCoro::Task<void> deleteAssessmentGrade(QString assessmentId, QString studentId) override;
    QCoro::Task<QList<GradeEntity>> getGradesForClass(QString classId) override;
    QCoro::Task<QList<GradeEntity>> getGradesForStudents(QStringList studentIds) override;
    Stream<QList<GradeEntity>> watchGradesForStudents(QStringList studentIds) override;
    // Fails an emission whose status cipher does not decrypt, whose code is unknown or whose day
    // does not parse.
    Stream<WeekCoverage> watchCoverage(DaySpan span) override;

    const GradeMapper& mapper() const { return *m_mapper; }

private:
    using AbsenceCache = RowDecryptCache<QString, AbsenceType>;

    QCoro::Task<QList<GradeEntity>> readGrades(QString sql, QList<SqlValue> args) const;

    std::shared_ptr<AppDatabase> m_database;
    std::shared_ptr<DataEncryptionService> m_encryption;
    std::shared_ptr<FieldDecryptor> m_decryptor;
    std::shared_ptr<GradeMapper> m_mapper;
    GradeRowWriter m_writer;
    std::shared_ptr<AbsenceCache> m_absences = std::make_shared<AbsenceCache>();
};

}  // namespace sorvantik
