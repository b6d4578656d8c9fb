/*
 * Derives the grading-system marker of a student's grade from the student's class. One query finds
 * the class through the student, both of its encrypted system fields are decrypted, and
 * GradeScaleResolver picks between them by the assessment id.
 */
#include "app/features/grades/data/grade_scale_marker_source.h"

#include "app/core/database/sql_executor.h"
#include "app/core/database/tables/field_id_of.h"
#include "packages/schema/school_classes_table.h"
#include "packages/class_register/grades/calculation/grade_scale_resolver.h"
#include "packages/core/app_error.h"
#include "packages/crypto/data_encryption_service.h"

namespace sorvantik {

GradeScaleMarkerSource::GradeScaleMarkerSource(std::shared_ptr<DataEncryptionService> encryption)
    : m_encryption(std::move(encryption))
{
}

QCoro::Task<QString> GradeScaleMarkerSource::markerFor(const SqlExecutor& executor, QString studentId,
                                                       std::optional<QString> assessmentId) const
{
    // The coroutine holds its own reference, so the service is still there after the suspension
    // even if this object is gone.
    const std::shared_ptr<DataEncryptionService> encryption = m_encryption;
    auto selecting = executor.select(
        QStringLiteral("SELECT c.id, c.exam_grading_system, c.participation_system FROM school_classes c "
                       "INNER JOIN students s ON s.class_id = c.id WHERE s.id = ?"),
        studentId);
    const SqlRows rows = co_await selecting;
    // The inner join gives no row when either the student or the class is absent, and without a
    // class there is no scale to name.
    if (rows.isEmpty()) {
        throw StateError(QStringLiteral("Note für unbekannte Lernenden-id ") + studentId
                         + QStringLiteral(" – kein Skalen-Marker ableitbar (students.class_id ist NOT NULL, die "
                                          "Zeile fehlt also)."));
    }
    const SqlRow& row = rows.first();
    const QString classId = row.text(QStringLiteral("id"));
    // The class id and the field id form the decryption context. Both systems are decrypted before
    // the choice, so a damaged exam system also fails the marker of a daily grade.
    const QString exam = encryption->decryptField(
        row.text(QStringLiteral("exam_grading_system")),
        FieldCryptoContext{classId, fieldIdOf<db::SchoolClassesTable, &db::SchoolClass::examGradingSystem>()});
    const QString participation = encryption->decryptField(
        row.text(QStringLiteral("participation_system")),
        FieldCryptoContext{classId, fieldIdOf<db::SchoolClassesTable, &db::SchoolClass::participationSystem>()});
    co_return GradeScaleResolver::markerFor(assessmentId, exam, participation);
}

}  // namespace sorvantik
