#pragma once

#include "app/core/database/connection/repeated_texts.h"
#include "packages/schema/daily_student_statuses_table.h"
#include "app/features/grades/data/decrypting_row_reader.h"
#include "packages/class_register/students/absence_registry.h"
#include "packages/class_register/students/daily_student_status_entity.h"
#include "packages/crypto/field_crypto_context.h"

#include <memory>

namespace sorvantik {

// Status rows to records: the absence code and the late minutes are cipher texts bound to the
// row's id. Decoded on the database worker as it steps through a select (the codec of a
// DecryptingRowReader).
class DailyStudentStatusMapper
{
public:
    using Entity = DailyStudentStatusEntity;

    static FieldCryptoContext absenceTypeContext(const QString& id);
    static FieldCryptoContext lateMinutesContext(const QString& id);

    void begin(const std::shared_ptr<const SqlColumns>& columns);
    db::DailyStudentStatus read(sqlite3_stmt* statement);
    // Throws on a field that does not open, "Unbekannter AbsenceType: <code>", or late minutes
    // that are no number.
    static DailyStudentStatusEntity decode(const FieldDecryptor::Lease& fields, const db::DailyStudentStatus& row);
    static QString idOf(const db::DailyStudentStatus& row) { return row.id; }
    // The class-wide select orders by pupil and day.
    static bool samePlace(const DailyStudentStatusEntity& a, const DailyStudentStatusEntity& b)
    {
        return a.id == b.id && a.studentId == b.studentId && a.date == b.date;
    }

private:
    db::DailyStudentStatusesTable::Indices m_indices;
    // A class's pupils and days repeat down its statuses.
    RepeatedTexts m_texts;
};

using DailyStudentStatusReader = DecryptingRowReader<DailyStudentStatusMapper>;

}  // namespace sorvantik
