#pragma once

#include "app/features/grades/data/grade_override_mapper.h"
#include "packages/class_register/grades/ports/i_grade_override_repository.h"

#include <memory>

namespace sorvantik {

class AppDatabase;
class DataEncryptionService;

// The grade_overrides table: one row per student, scope and kind under a deterministic id; value
// and note encrypted per field. Reads fail on a row that does not decrypt.
class GradeOverrideRepositoryImpl final : public IGradeOverrideRepository
{
public:
    GradeOverrideRepositoryImpl(std::shared_ptr<AppDatabase> database,
                                std::shared_ptr<DataEncryptionService> encryption);

    QCoro::Task<void> setOverride(QString gradingSystemId, GradeOverrideKind kind, std::optional<QString> note,
                                  GradeScope scope, QString studentId, Decimal value) override;
    QCoro::Task<void> removeOverride(GradeOverrideKind kind, GradeScope scope, QString studentId) override;
    QCoro::Task<QList<GradeOverrideEntity>> getOverridesForClass(QString classId) override;
    Stream<QList<GradeOverrideEntity>> watchOverridesForClass(QString classId) override;
    Stream<QList<GradeOverrideEntity>> watchOverridesForStudents(QStringList studentIds) override;

private:
    QString idOf(GradeOverrideKind kind, GradeScope scope, const QString& studentId) const;
    Stream<QList<GradeOverrideEntity>> watchRows(QString sql, QList<SqlValue> args) const;

    std::shared_ptr<AppDatabase> m_database;
    std::shared_ptr<DataEncryptionService> m_encryption;
    std::shared_ptr<GradeOverrideMapper> m_mapper;
};

}  // namespace sorvantik
