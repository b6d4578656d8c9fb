/*
 * Turns one stored override row into a GradeOverrideEntity, checking the plain scope and kind
 * before it opens any encrypted field. Rows it cannot use come back as nullopt for the caller to
 * drop, while an exception from decryption passes through.
 */
#include "app/features/grades/data/grade_override_mapper.h"

#include "app/core/database/tables/field_id_of.h"
#include "packages/schema/grade_overrides_table.h"
#include "packages/crypto/data_encryption_service.h"

namespace sorvantik {

GradeOverrideMapper::GradeOverrideMapper(std::shared_ptr<DataEncryptionService> encryption)
    : m_encryption(std::move(encryption))
{
}

std::optional<GradeOverrideEntity> GradeOverrideMapper::tryFromRow(const db::GradeOverride& row) const
{
    const std::optional<GradeScope> scope = tryFromWire<GradeScope>(row.scope);
    const std::optional<GradeOverrideKind> kind = tryFromWire<GradeOverrideKind>(row.kind);
    // A row with unknown wire text is dropped here without decryption, so a damaged cipher in it
    // raises no error.
    if (!scope || !kind) {
        return std::nullopt;
    }
    const std::optional<double> value = m_encryption->decryptFieldDouble(
        row.encryptedValue,
        FieldCryptoContext{row.id, fieldIdOf<db::GradeOverridesTable, &db::GradeOverride::encryptedValue>()});
    // Unlike a grade, an override cannot consist of a note alone: without a value the whole row is
    // dropped, note included.
    if (!value) {
        return std::nullopt;
    }
    GradeOverrideEntity entity;
    if (row.encryptedNote) {
        entity.note = m_encryption->decryptField(
            *row.encryptedNote,
            FieldCryptoContext{row.id, fieldIdOf<db::GradeOverridesTable, &db::GradeOverride::encryptedNote>()});
    }
    entity.id = row.id;
    entity.studentId = row.studentId;
    entity.scope = *scope;
    entity.kind = *kind;
    entity.value = Decimal::fromDouble(*value);
    entity.gradingSystemId = row.gradingSystemId;
    entity.updatedAt = row.updatedAt;
    return entity;
}

}  // namespace sorvantik
