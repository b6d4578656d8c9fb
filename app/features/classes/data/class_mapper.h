#pragma once

#include "app/core/database/tables/field_id_of.h"
#include "packages/schema/school_classes_table.h"
#include "packages/class_register/classes/school_class_entity.h"
#include "packages/crypto/data_encryption_service.h"

#include <memory>

namespace sorvantik {

// Class rows to records and back. Every cipher text is bound to the row's id and its column.
class ClassMapper
{
public:
    explicit ClassMapper(std::shared_ptr<DataEncryptionService> encryption)
        : m_encryption(std::move(encryption))
    {
    }

    // The cipher context of a class's encrypted field (a column of its row).
    template<auto Member>
    static FieldCryptoContext context(const QString& classId)
    {
        return FieldCryptoContext{classId, fieldIdOf<db::SchoolClassesTable, Member>()};
    }

    // Throws on any cipher text that does not open and on an unknown grading system id.
    SchoolClassEntity fromRow(const db::SchoolClass& row) const;

    template<auto Member>
    QString encrypt(const QString& classId, const QString& value) const
    {
        return m_encryption->encryptField(value, context<Member>(classId));
    }
    template<auto Member>
    std::optional<QString> encrypt(const QString& classId, const std::optional<QString>& value) const
    {
        return value ? std::optional<QString>(encrypt<Member>(classId, *value)) : std::nullopt;
    }
    template<auto Member>
    QString decrypt(const QString& classId, const QString& cipherText) const
    {
        return m_encryption->decryptField(cipherText, context<Member>(classId));
    }

    const DataEncryptionService& encryption() const { return *m_encryption; }

private:
    std::shared_ptr<DataEncryptionService> m_encryption;
};

}  // namespace sorvantik
