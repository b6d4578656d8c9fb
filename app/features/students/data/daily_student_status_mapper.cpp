#include "app/features/students/data/daily_student_status_mapper.h"

#include "app/core/database/tables/daily_student_statuses_table.h"
#include "app/core/database/tables/field_id_of.h"
#include "packages/class_register/students/absence_registry.h"

namespace sorvantik {

namespace {

const FieldId absenceTypeField =
    fieldIdOf<db::DailyStudentStatusesTable, &db::DailyStudentStatus::encryptedAbsenceType>();
const FieldId lateMinutesField =
    fieldIdOf<db::DailyStudentStatusesTable, &db::DailyStudentStatus::encryptedLateMinutes>();

}  // namespace

DailyStudentStatusMapper::DailyStudentStatusMapper(std::shared_ptr<DataEncryptionService> encryption)
    : m_encryption(std::move(encryption))
    , m_cache(cacheCapacity)
{
}

FieldCryptoContext DailyStudentStatusMapper::absenceTypeContext(const QString& id)
{
    return FieldCryptoContext{id, absenceTypeField};
}

FieldCryptoContext DailyStudentStatusMapper::lateMinutesContext(const QString& id)
{
    return FieldCryptoContext{id, lateMinutesField};
}

DailyStudentStatusEntity DailyStudentStatusMapper::fromRow(const db::DailyStudentStatus& row)
{
    return m_cache.resolve(row.id, row, [&] { return decode(row); });
}

DailyStudentStatusEntity DailyStudentStatusMapper::decode(const db::DailyStudentStatus& row) const
{
    std::optional<AbsenceType> absenceType;
    if (row.encryptedAbsenceType) {
        absenceType =
            AbsenceRegistry::fromId(m_encryption->decryptField(*row.encryptedAbsenceType, absenceTypeContext(row.id)));
    }
    return DailyStudentStatusEntity{
        row.id,
        row.studentId,
        row.date,
        absenceType,
        m_encryption->decryptFieldDouble(row.encryptedLateMinutes, lateMinutesContext(row.id)),
        row.updatedAt};
}

}  // namespace sorvantik
