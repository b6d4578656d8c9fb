/*
 * Turns a stored class row into an entity: encrypted columns are opened under the row's id and
 * their own column, the plain ones are copied.
 */
#include "app/features/classes/data/class_mapper.h"

#include "packages/core/grading/grading_system_registry.h"

namespace sorvantik {

SchoolClassEntity ClassMapper::fromRow(const db::SchoolClass& row) const
{
    SchoolClassEntity entity;
    entity.id = row.id;
    entity.name = decrypt<&db::SchoolClass::encryptedName>(row.id, row.encryptedName);
    // A null column leaves the entity's field unset. Decrypting is tried only when there is a
    // cipher text.
    if (row.encryptedSubject) {
        entity.subject = decrypt<&db::SchoolClass::encryptedSubject>(row.id, *row.encryptedSubject);
    }
    entity.schoolYear = row.schoolYear;
    entity.semester1OralWeight = int(row.semester1OralWeight);
    entity.semester2OralWeight = int(row.semester2OralWeight);
    entity.semester1Weight = int(row.semester1Weight);
    // Grading systems are stored as encrypted ids, so the text has to be opened before the
    // registry can look it up.
    entity.examGradingSystem =
        GradingSystemRegistry::fromId(decrypt<&db::SchoolClass::examGradingSystem>(row.id, row.examGradingSystem));
    entity.participationSystem =
        GradingSystemRegistry::fromId(decrypt<&db::SchoolClass::participationSystem>(row.id, row.participationSystem));
    if (row.encryptedRoomSize) {
        entity.roomSize = decrypt<&db::SchoolClass::encryptedRoomSize>(row.id, *row.encryptedRoomSize);
    }
    if (row.colorIndex) {
        entity.color = int(*row.colorIndex);
    }
    entity.updatedAt = row.updatedAt;
    return entity;
}

}  // namespace sorvantik
