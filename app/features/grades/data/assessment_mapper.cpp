/*
 * Turns encrypted assessment rows into entities. fromRows hands the rows, the cache and the runner
 * to decodeThroughCache, with decodeAssessmentBatch as the work for a batch; that function in turn
 * applies the static decode row by row. Since decode uses nothing but its arguments, a batch needs
 * no access to the mapper.
 */
#include "app/features/grades/data/assessment_mapper.h"

#include "packages/schema/assessments_table.h"
#include "app/core/database/tables/field_id_of.h"
#include "packages/core/app_error.h"
#include "packages/core/school_year/semester.h"
#include "packages/crypto/data_encryption_service.h"

namespace sorvantik {

QList<RowDecode<AssessmentEntity>> decodeAssessmentBatch(AssessmentDecodeBatch batch)
{
    return decodeEach<db::Assessment, AssessmentEntity, DataEncryptionService>(
        batch, &AssessmentMapper::decode, [](const db::Assessment& row) { return row.id; });
}

AssessmentMapper::AssessmentMapper(std::shared_ptr<DataEncryptionService> encryption, Runner runner)
    : m_encryption(std::move(encryption))
    , m_runner(std::move(runner))
{
}

// Type, name and weight are encrypted, the other columns are read as they are. Each context joins
// the row id with the field id and must match the one used for writing, so a ciphertext belongs to
// one field of one row.
AssessmentEntity AssessmentMapper::decode(const DataEncryptionService& encryption, const db::Assessment& row)
{
    AssessmentEntity entity;
    entity.type = fromWire<AssessmentType>(encryption.decryptField(
        row.type, FieldCryptoContext{row.id, fieldIdOf<db::AssessmentsTable, &db::Assessment::type>()}));
    entity.name = encryption.decryptField(
        row.encryptedName,
        FieldCryptoContext{row.id, fieldIdOf<db::AssessmentsTable, &db::Assessment::encryptedName>()});
    entity.date = row.date;
    entity.semester = Semester(int(row.semester)).value();
    const std::optional<double> weight = encryption.decryptFieldDouble(
        row.weight, FieldCryptoContext{row.id, fieldIdOf<db::AssessmentsTable, &db::Assessment::weight>()});
    // A weight that yields no number fails the row instead of passing for some default.
    if (!weight) {
        throw FormatException(QStringLiteral("Leistungsnachweis ") + row.id + QStringLiteral(" hat kein Gewicht."));
    }
    entity.weight = Decimal::fromDouble(*weight);
    entity.id = row.id;
    entity.classId = row.classId;
    entity.updatedAt = row.updatedAt;
    return entity;
}

QCoro::Task<QList<RowDecode<AssessmentEntity>>> AssessmentMapper::fromRows(QList<db::Assessment> rows)
{
    // The key callback holds its own reference to the encryption service, while m_cache and
    // m_runner are members of this mapper.
    return decodeThroughCache<db::Assessment, AssessmentEntity>(
        m_cache, std::move(rows), [](const db::Assessment& row) { return row.id; },
        [encryption = m_encryption] { return encryption->rawKey(); }, &decodeAssessmentBatch, m_runner, inlineLimit);
}

}  // namespace sorvantik
