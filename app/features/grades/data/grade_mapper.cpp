/*
 * Turns stored grade rows, each paired with an optional assessment row, into GradeEntity values by
 * decrypting value and note. decode does the conversion and touches no cache; fromRow puts m_cache
 * in front of it for a single row, while fromRows hands a list, the cache, the runner and
 * decodeGradeBatch to decodeThroughCache. Both paths use the grade id as cache key and the row
 * pair as the content to compare.
 */
#include "app/features/grades/data/grade_mapper.h"

#include "app/core/database/tables/field_id_of.h"
#include "app/core/database/tables/grades_table.h"
#include "packages/core/app_error.h"
#include "packages/core/semester.h"
#include "packages/crypto/data_encryption_service.h"

namespace sorvantik {

namespace {

// Each field is opened with its row id and one of these ids. GradeRowWriter builds its contexts
// from the same two columns, and both sides must stay alike for stored fields to decrypt.
const FieldId valueField = fieldIdOf<db::GradesTable, &db::Grade::encryptedValue>();
const FieldId noteField = fieldIdOf<db::GradesTable, &db::Grade::encryptedNote>();

}  // namespace

QList<RowDecode<GradeEntity>> decodeGradeBatch(GradeDecodeBatch batch)
{
    return decodeEach<GradeRowPair, GradeEntity, DataEncryptionService>(
        batch,
        [](const DataEncryptionService& encryption, const GradeRowPair& pair) {
            return GradeMapper::decode(encryption, pair.grade, pair.assessment);
        },
        [](const GradeRowPair& pair) { return pair.grade.id; });
}

GradeMapper::GradeMapper(std::shared_ptr<DataEncryptionService> encryption, Runner runner)
    : m_encryption(std::move(encryption))
    , m_runner(std::move(runner))
{
}

GradeEntity GradeMapper::decode(const DataEncryptionService& encryption, const db::Grade& grade,
                                const std::optional<db::Assessment>& assessment)
{
    // The assessment's date wins even if the grade has one of its own. A grade without a date
    // whose assessment row was not found therefore ends in the throw below.
    const std::optional<CalendarDay> day = assessment ? std::optional<CalendarDay>(assessment->date) : grade.date;
    if (!day) {
        throw StateError(QStringLiteral("Note ") + grade.id
                         + QStringLiteral(" hat weder eigenen Tag noch Leistungsnachweis – der CHECK "
                                          "ck_grades_tag_oder_nachweis müsste das verhindern."));
    }
    GradeEntity entity;
    const std::optional<double> value =
        encryption.decryptFieldDouble(grade.encryptedValue, FieldCryptoContext{grade.id, valueField});
    // An absent value is legal and leaves entity.value unset, so a grade can carry a note alone.
    if (value) {
        entity.value = Decimal::fromDouble(*value);
    }
    if (grade.encryptedNote) {
        entity.note = encryption.decryptField(*grade.encryptedNote, FieldCryptoContext{grade.id, noteField});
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

GradeEntity GradeMapper::fromRow(const db::Grade& grade, const std::optional<db::Assessment>& assessment)
{
    // The pair includes the assessment, so a moved assessment date leads to a new decode although
    // the grade row and its id are unchanged.
    const GradeRowPair pair{grade, assessment};
    return m_cache.resolve(grade.id, pair, [&] { return decode(*m_encryption, grade, assessment); });
}

QCoro::Task<QList<RowDecode<GradeEntity>>> GradeMapper::fromRows(QList<GradeRowPair> pairs)
{
    return decodeThroughCache<GradeRowPair, GradeEntity>(
        m_cache, std::move(pairs), [](const GradeRowPair& pair) { return pair.grade.id; },
        [encryption = m_encryption] { return encryption->rawKey(); }, &decodeGradeBatch, m_runner, inlineLimit);
}

}  // namespace sorvantik
