#pragma once

#include "packages/timetable/schedule_entity.h"

#include <QList>
#include <QStringList>

#include <functional>

namespace sorvantik {

// The row changes of one series operation on a class's schedules, applied in one transaction.
struct ScheduleChanges
{
    // New rows; the repository gives them their ids.
    QList<ScheduleEntity> inserts;
    // Stored rows with their new values: only the columns that differ from the stored row are written.
    QList<ScheduleEntity> updates;
    QStringList deletes;

    bool isEmpty() const noexcept { return inserts.isEmpty() && updates.isEmpty() && deletes.isEmpty(); }

    friend bool operator==(const ScheduleChanges&, const ScheduleChanges&) = default;
};

// Decides the changes from the class's rows as stored inside the transaction; throws to refuse,
// which rolls the transaction back.
using ScheduleDecision = std::function<ScheduleChanges(const QList<ScheduleEntity>& stored)>;

}  // namespace sorvantik
