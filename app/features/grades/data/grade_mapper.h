#pragma once

#include "app/core/database/tables/field_id_of.h"
#include "packages/schema/assessments_table.h"
#include "packages/schema/grades_table.h"
#include "app/core/utils/row_decrypt_cache.h"
#include "packages/class_register/grades/grade_entity.h"
#include "packages/core/app_error.h"
#include "packages/core/school_year/semester.h"
#include "packages/crypto/field_crypto_context.h"

#include <memory>
#include <optional>

namespace sorvantik {

class DataEncryptionService;

// A stored grade with the row of its assessment (none for a daily grade, or when the join
// found none). Equal when every column of both rows is equal.
struct GradeRowPair
{
    db::Grade grade;
    std::optional<db::Assessment> assessment;

    friend bool operator==(const GradeRowPair&, const GradeRowPair&) = default;
};

// Stored grade rows to GradeEntity values. The single rows a write reads go through a cache that is
// valid while the grade row and its assessment row are unchanged; lists are decoded where the
// database worker reads them (GradeRowCodec).
class GradeMapper
{
public:
    explicit GradeMapper(std::shared_ptr<DataEncryptionService> encryption);

    // With anything that opens fields (the session's service, a thread's lease of the decryptor).
    // Throws DecryptFailure, or a StateError/FormatException for a row that breaks the schema.
    template<typename Fields>
    static GradeEntity decode(const Fields& fields, const db::Grade& grade,
                              const std::optional<db::Assessment>& assessment);

    // Through the cache; a failure caches nothing.
    GradeEntity fromRow(const db::Grade& grade, const std::optional<db::Assessment>& assessment = std::nullopt);

    qsizetype cachedCount() const { return m_cache.size(); }

private:
    std::shared_ptr<DataEncryptionService> m_encryption;
    RowDecryptCache<GradeRowPair, GradeEntity> m_cache;
};

template<typename Fields>
GradeEntity GradeMapper::decode(const Fields& fields, const db::Grade& grade,
                                const std::optional<db::Assessment>& assessment)
{
    static const FieldId valueField = fieldIdOf<db::GradesTable, &db::Grade::encryptedValue>();
    static const FieldId noteField = fieldIdOf<db::GradesTable, &db::Grade::encryptedNote>();
    const std::optional<CalendarDay> day = assessment ? std::optional<CalendarDay>(assessment->date) : grade.date;
    if (!day) {
        throw StateError(QStringLiteral("Note ") + grade.id
                         + QStringLiteral(" hat weder eigenen Tag noch Leistungsnachweis – der CHECK "
                                          "ck_grades_tag_oder_nachweis müsste das verhindern."));
    }
    GradeEntity entity;
    const std::optional<double> value =
        fields.decryptFieldDouble(grade.encryptedValue, FieldCryptoContext{grade.id, valueField});
    if (value) {
        entity.value = Decimal::fromDouble(*value);
    }
    if (grade.encryptedNote) {
        entity.note = fields.decryptField(*grade.encryptedNote, FieldCryptoContext{grade.id, noteField});
    }
    if (assessment) {
        entity.semester = Semester(int(assessment->semester)).value();
    }
    entity.id = grade.id;
    entity.studentId = grade.studentId;
    entity.assessmentId = grade.assessmentId;
    entity.date = *day;
    entity.gradingSystemId = grade.gradingSystemId;
    entity.updatedAt = grade.updatedAt;
    return entity;
}

}  // namespace sorvantik
