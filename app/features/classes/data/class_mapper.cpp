#include "app/features/classes/data/class_mapper.h"

#include "packages/core/grading_system_registry.h"

namespace sorvantik {

FieldCryptoContext ClassMapper::context(const QString& classId, const char* column)
{
    return FieldCryptoContext{classId, FieldId(QStringLiteral("school_classes.") + QLatin1String(column))};
}

QString ClassMapper::encrypt(const QString& classId, const char* column, const QString& value) const
{
    return m_encryption->encryptField(value, context(classId, column));
}

std::optional<QString> ClassMapper::encrypt(const QString& classId, const char* column,
                                            const std::optional<QString>& value) const
{
    return value ? std::optional<QString>(encrypt(classId, column, *value)) : std::nullopt;
}

QString ClassMapper::decrypt(const QString& classId, const char* column, const QString& cipherText) const
{
    return m_encryption->decryptField(cipherText, context(classId, column));
}

SchoolClassEntity ClassMapper::fromDrift(const db::SchoolClass& row) const
{
    SchoolClassEntity entity;
    entity.id = row.id;
    entity.name = decrypt(row.id, "encrypted_name", row.encryptedName);
    if (row.encryptedSubject) {
        entity.subject = decrypt(row.id, "encrypted_subject", *row.encryptedSubject);
    }
    entity.schoolYear = row.schoolYear;
    entity.semester1OralWeight = int(row.semester1OralWeight);
    entity.semester2OralWeight = int(row.semester2OralWeight);
    entity.semester1Weight = int(row.semester1Weight);
    entity.examGradingSystem =
        GradingSystemRegistry::fromId(decrypt(row.id, "exam_grading_system", row.examGradingSystem));
    entity.participationSystem =
        GradingSystemRegistry::fromId(decrypt(row.id, "participation_system", row.participationSystem));
    if (row.encryptedRoomSize) {
        entity.roomSize = decrypt(row.id, "encrypted_room_size", *row.encryptedRoomSize);
    }
    if (row.colorIndex) {
        entity.color = int(*row.colorIndex);
    }
    entity.updatedAt = row.updatedAt;
    return entity;
}

}  // namespace sorvantik
