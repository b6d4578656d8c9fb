/*
 * Turns a marker row into its record through the row cache; looking up the event type is the one
 * step here that can fail.
 */
#include "app/features/students/data/student_event_mapper.h"

namespace sorvantik {

StudentEventMapper::StudentEventMapper()
    : m_cache(cacheCapacity)
{
}

StudentEventEntity StudentEventMapper::fromRow(const db::StudentEvent& row)
{
    return m_cache.resolve(row.id, row, [&] {
        return StudentEventEntity{row.id, row.studentId, row.date, StudentEventRegistry::fromId(row.eventType),
                                  row.updatedAt};
    });
}

}  // namespace sorvantik
