/*
 * Turns rows of a select into status records in two steps: read() takes the columns of the current
 * row with the two protected fields still encrypted, and decode() opens those. begin() must run
 * first for each result, because read() relies on the column positions it sets.
 */
#include "app/features/students/data/daily_student_status_mapper.h"

#include "app/core/database/tables/field_id_of.h"

namespace sorvantik {

namespace {

const FieldId absenceTypeField =
    fieldIdOf<db::DailyStudentStatusesTable, &db::DailyStudentStatus::encryptedAbsenceType>();
const FieldId lateMinutesField =
    fieldIdOf<db::DailyStudentStatusesTable, &db::DailyStudentStatus::encryptedLateMinutes>();

}  // namespace

// The row id and the field together form the context, so the same cipher text in another row or
// column would be opened under a different one.
FieldCryptoContext DailyStudentStatusMapper::absenceTypeContext(const QString& id)
{
    return FieldCryptoContext{id, absenceTypeField};
}

FieldCryptoContext DailyStudentStatusMapper::lateMinutesContext(const QString& id)
{
    return FieldCryptoContext{id, lateMinutesField};
}

void DailyStudentStatusMapper::begin(const std::shared_ptr<const SqlColumns>& columns)
{
    m_indices = db::DailyStudentStatusesTable::indicesOf(columns);
    // Positions are looked up by name because they vary with the select: a row key placed in front
    // shifts each following column by one.
    m_texts.follow({columns->indexOf(QStringLiteral("student_id")), columns->indexOf(QStringLiteral("date"))});
}

db::DailyStudentStatus DailyStudentStatusMapper::read(sqlite3_stmt* statement)
{
    return db::DailyStudentStatusesTable::mapAt(
        [this, statement](int index) { return m_texts.value(statement, index); }, m_indices);
}

DailyStudentStatusEntity DailyStudentStatusMapper::decode(const FieldDecryptor::Lease& fields,
                                                          const db::DailyStudentStatus& row)
{
    std::optional<AbsenceType> absenceType;
    // A status without an absence code keeps an empty absenceType, and nothing is decrypted for
    // it.
    if (row.encryptedAbsenceType) {
        absenceType =
            AbsenceRegistry::fromId(fields.decryptField(*row.encryptedAbsenceType, absenceTypeContext(row.id)));
    }
    return DailyStudentStatusEntity{row.id,
                                    row.studentId,
                                    row.date,
                                    absenceType,
                                    fields.decryptFieldDouble(row.encryptedLateMinutes, lateMinutesContext(row.id)),
                                    row.updatedAt};
}

}  // namespace sorvantik
