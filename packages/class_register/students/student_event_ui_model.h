/*
 * Wraps a stored marker for display; equality and hash both go through the wrapped event, so
 * models compare and hash as their events do.
 */
#pragma once

#include "packages/class_register/students/student_event_entity.h"

#include <QList>

namespace sorvantik {

// A marker as the screens list it.
struct StudentEventUIModel
{
    StudentEventEntity event;

    friend bool operator==(const StudentEventUIModel&, const StudentEventUIModel&) = default;

    // Gives one model per event in input order, repeats included; no events give an empty list.
    static QList<StudentEventUIModel> listOf(const QList<StudentEventEntity>& events)
    {
        QList<StudentEventUIModel> models;
        models.reserve(events.size());
        for (const StudentEventEntity& event : events) {
            models.append(StudentEventUIModel{event});
        }
        return models;
    }
};

inline size_t qHash(const StudentEventUIModel& model, size_t seed = 0)
{
    return qHash(model.event, seed);
}

}  // namespace sorvantik
