#pragma once

#include "packages/class_register/grades/daily_entry.h"

#include <QCoroTask>
#include <QString>

#include <functional>

namespace sorvantik {

// Storage of the daily entries. Arguments are taken by value: implementations are coroutines.
class IDailyEntryRepository
{
public:
    // From the day as stored to the day as it is to be stored. The caller keeps whatever else
    // the change decides (a report) in its own capture.
    using Change = std::function<DailyEntry(const DailyEntry&)>;

    virtual ~IDailyEntryRepository() = default;

    // In one transaction: reads the student's day, calls the change once with it and writes only
    // what differs, all with one update time. Any error leaves the day as it was.
    virtual QCoro::Task<void> mutate(QString studentId, CalendarDay date, Change change) = 0;
};

}  // namespace sorvantik
