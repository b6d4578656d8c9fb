#pragma once

#include "app/core/utils/row_decrypt_cache.h"
#include "packages/class_register/students/student_event_entity.h"
#include "packages/schema/student_events_table.h"

namespace sorvantik {

// Marker rows to records, with a cache of decoded rows keyed by row id.
class StudentEventMapper
{
public:
    static constexpr qsizetype cacheCapacity = 16000;

    StudentEventMapper();

    // Throws FormatException "Unbekannter StudentEventType: <id>"; a failure caches nothing.
    StudentEventEntity fromRow(const db::StudentEvent& row);

    qsizetype cachedCount() const { return m_cache.size(); }

private:
    RowDecryptCache<db::StudentEvent, StudentEventEntity> m_cache;
};

}  // namespace sorvantik
