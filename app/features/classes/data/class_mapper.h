#pragma once

#include "packages/class_register/classes/school_class_entity.h"
#include "packages/crypto/data_encryption_service.h"
#include "packages/schema/school_classes_table.h"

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

    static FieldCryptoContext context(const QString& classId, const char* column);

    // Throws on any cipher text that does not open and on an unknown grading system id.
    SchoolClassEntity fromDrift(const db::SchoolClass& row) const;

    QString encrypt(const QString& classId, const char* column, const QString& value) const;
    std::optional<QString> encrypt(const QString& classId, const char* column,
                                   const std::optional<QString>& value) const;
    QString decrypt(const QString& classId, const char* column, const QString& cipherText) const;

    const DataEncryptionService& encryption() const { return *m_encryption; }

private:
    std::shared_ptr<DataEncryptionService> m_encryption;
};

}  // namespace sorvantik
