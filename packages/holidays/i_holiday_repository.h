#pragma once

#include "packages/core/time/day_span.h"
#include "packages/core/async/stream.h"
#include "packages/core/async/write_scope.h"
#include "packages/holidays/holiday_entity.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>

namespace sorvantik {

// The holidays of the local database: the downloaded ones of the selected country and region
// merged with the teacher's own and hidden ones. Reads are strict: a name that does not decrypt
// or an unknown type or source fails the read.
class IHolidayRepository
{
public:
    virtual ~IHolidayRepository() = default;

    // The merged list of a school year ("NN/NN") by start day; hidden holidays left out.
    virtual Stream<QList<HolidayEntity>> watchHolidays(QString label) = 0;
    // The same with hidden holidays, flagged by source `suppressed`.
    virtual Stream<QList<HolidayEntity>> watchManagedHolidays(QString label) = 0;
    virtual QCoro::Task<QList<HolidayEntity>> getHolidays(QString label) = 0;
    // Every own and hidden row of every year, by start day.
    virtual QCoro::Task<QList<HolidayEntity>> getAllUserHolidays() = 0;

    virtual QCoro::Task<void> suppress(HolidayEntity holiday) = 0;
    virtual QCoro::Task<void> unsuppress(HolidayEntity holiday) = 0;
    virtual QCoro::Task<void> addHoliday(QString name, DaySpan span, QString label) = 0;
    virtual QCoro::Task<void> deleteHoliday(HolidayEntity holiday) = 0;

    // Rows of the holidays table (the download cache not counted).
    virtual QCoro::Task<int> countForYears(QSet<QString> labels) = 0;
    virtual QCoro::Task<int> countForYears(WriteScope& scope, QSet<QString> labels) = 0;
    virtual QCoro::Task<QSet<QString>> getYearsWithHolidays() = 0;
    // Recomputed on every change of the holidays table.
    virtual Stream<QSet<QString>> watchYearsWithHolidays() = 0;
    // The year's own rows, then its downloaded rows of every country and region.
    virtual QCoro::Task<void> deleteHolidaysForYear(QString label) = 0;
    virtual QCoro::Task<void> deleteHolidaysForYear(WriteScope& scope, QString label) = 0;
};

}  // namespace sorvantik
