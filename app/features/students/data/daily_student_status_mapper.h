#pragma once

#include "app/core/database/tables/daily_student_statuses_table.h"
#include "app/core/utils/row_decrypt_cache.h"
#include "packages/class_register/students/daily_student_status_entity.h"
#include "packages/crypto/data_encryption_service.h"

#include <memory>

namespace sorvantik {

// Status rows to records: the absence code and the late minutes are cipher texts bound to the
// row's id. Decoded rows are cached by row id.
class DailyStudentStatusMapper
{
public:
    static constexpr qsizetype cacheCapacity = 16000;

    explicit DailyStudentStatusMapper(std::shared_ptr<DataEncryptionService> encryption);

    static FieldCryptoContext absenceTypeContext(const QString& id);
    static FieldCryptoContext lateMinutesContext(const QString& id);

    // Throws on a field that does not open, "Unbekannter AbsenceType: <code>", or late minutes
    // that are no number; a failure caches nothing.
    DailyStudentStatusEntity fromRow(const db::DailyStudentStatus& row);

    qsizetype cachedCount() const { return m_cache.size(); }

private:
    DailyStudentStatusEntity decode(const db::DailyStudentStatus& row) const;

    std::shared_ptr<DataEncryptionService> m_encryption;
    RowDecryptCache<db::DailyStudentStatus, DailyStudentStatusEntity> m_cache;
};

}  // namespace sorvantik
