/*
 * Opens the encrypted names and the seat of a pupil row and seals new seats. Reading and writing
 * build their contexts through the same three functions, so a text opens under the id and column
 * it was sealed with. The cache sits in front of the whole decode, while reading a seat alone goes
 * past it.
 */
#include "app/features/students/data/student_mapper.h"
#include "app/core/database/tables/field_id_of.h"
#include "packages/schema/students_table.h"

namespace sorvantik {

namespace {

// Derived from the table's members, not written out, so each id follows its column. A changed id
// would leave the stored texts of that column unreadable.
const FieldId firstNameField = fieldIdOf<db::StudentsTable, &db::Student::encryptedFirstName>();
const FieldId lastNameField = fieldIdOf<db::StudentsTable, &db::Student::encryptedLastName>();
const FieldId seatField = fieldIdOf<db::StudentsTable, &db::Student::seat>();

}  // namespace

StudentMapper::StudentMapper(std::shared_ptr<DataEncryptionService> encryption)
    : m_encryption(std::move(encryption))
    , m_cache(cacheCapacity)
{
}

FieldCryptoContext StudentMapper::firstNameContext(const QString& id)
{
    return FieldCryptoContext{id, firstNameField};
}

FieldCryptoContext StudentMapper::lastNameContext(const QString& id)
{
    return FieldCryptoContext{id, lastNameField};
}

FieldCryptoContext StudentMapper::seatContext(const QString& id)
{
    return FieldCryptoContext{id, seatField};
}

StudentEntity StudentMapper::fromRow(const db::Student& row)
{
    return m_cache.resolve(row.id, row, [&] { return decode(row); });
}

std::optional<XyPos> StudentMapper::seatOf(const db::Student& row) const
{
    // NULL means no seat and must not reach decryption, which would have no text to open.
    if (!row.seat) {
        return std::nullopt;
    }
    return XyPos::fromWire(m_encryption->decryptField(*row.seat, seatContext(row.id)));
}

QString StudentMapper::encryptSeat(const QString& id, const XyPos& seat) const
{
    return m_encryption->encryptField(seat.toWire(), seatContext(id));
}

StudentEntity StudentMapper::decode(const db::Student& row) const
{
    StudentEntity entity;
    entity.id = row.id;
    entity.classId = row.classId;
    entity.firstName = m_encryption->decryptField(row.encryptedFirstName, firstNameContext(row.id));
    entity.lastName = m_encryption->decryptField(row.encryptedLastName, lastNameContext(row.id));
    // An unreadable seat throws here and fails the whole record, even when both names opened.
    entity.seat = seatOf(row);
    entity.updatedAt = row.updatedAt;
    return entity;
}

}  // namespace sorvantik
