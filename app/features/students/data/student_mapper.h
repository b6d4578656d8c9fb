#pragma once

#include "app/core/utils/row_decrypt_cache.h"
#include "packages/class_register/students/student_entity.h"
#include "packages/crypto/data_encryption_service.h"
#include "packages/schema/students_table.h"

#include <memory>

namespace sorvantik {

// Pupil rows to records, with a cache of decoded rows so that the frequent re-reads of a watched
// class decrypt only the rows that changed. Every cipher text is bound to the row's id and column.
class StudentMapper
{
public:
    static constexpr qsizetype cacheCapacity = 16000;

    explicit StudentMapper(std::shared_ptr<DataEncryptionService> encryption);

    static FieldCryptoContext firstNameContext(const QString& id);
    static FieldCryptoContext lastNameContext(const QString& id);
    static FieldCryptoContext seatContext(const QString& id);

    // Through the cache. Throws when a name or the seat does not open or the seat text is no
    // position; a failure caches nothing.
    StudentEntity fromRow(const db::Student& row);

    // The stored seat of a row (none for NULL); throws as fromRow does.
    std::optional<XyPos> seatOf(const db::Student& row) const;
    QString encryptSeat(const QString& id, const XyPos& seat) const;

    const DataEncryptionService& encryption() const { return *m_encryption; }
    qsizetype cachedCount() const { return m_cache.size(); }

private:
    StudentEntity decode(const db::Student& row) const;

    std::shared_ptr<DataEncryptionService> m_encryption;
    RowDecryptCache<db::Student, StudentEntity> m_cache;
};

}  // namespace sorvantik
