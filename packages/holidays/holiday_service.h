/*
 * Passes holiday calls on to the repository and the download cache and adds no logic or state of
 * its own. The reads implement IHolidayQueries for screens; the writes are outside that interface
 * and are reached through HolidayCommands, which wraps them in outcomes.
 */
#pragma once

#include "packages/holidays/i_holiday_queries.h"
#include "packages/holidays/i_holiday_reference_store.h"
#include "packages/holidays/i_holiday_repository.h"

#include <memory>

namespace sorvantik {

// The holiday reads, and the repository writes the commands run.
class HolidayService final : public IHolidayQueries
{
public:
    HolidayService(std::shared_ptr<IHolidayRepository> repository, std::shared_ptr<IHolidayReferenceStore> store)
        : m_repository(std::move(repository))
        , m_store(std::move(store))
    {
    }

    Stream<QList<HolidayEntity>> watchHolidays(QString label) override { return m_repository->watchHolidays(label); }
    Stream<QList<HolidayEntity>> watchManagedHolidays(QString label) override
    {
        return m_repository->watchManagedHolidays(label);
    }
    QCoro::Task<QList<HolidayEntity>> getAllUserHolidays() override { return m_repository->getAllUserHolidays(); }
    // Answered by the download cache and not the repository, so the teacher's own holidays do not
    // count.
    QCoro::Task<bool> hasCache(QString country, QString region, QString label) override
    {
        return m_store->hasCache(country, region, label);
    }

    // The writes return the repository's task as it is, so a failure reaches whoever awaits it and
    // no busy check happens at this level.
    QCoro::Task<void> suppress(HolidayEntity holiday) { return m_repository->suppress(holiday); }
    QCoro::Task<void> unsuppress(HolidayEntity holiday) { return m_repository->unsuppress(holiday); }
    QCoro::Task<void> deleteHoliday(HolidayEntity holiday) { return m_repository->deleteHoliday(holiday); }
    QCoro::Task<void> addHoliday(QString name, DaySpan span, QString label)
    {
        return m_repository->addHoliday(name, span, label);
    }

private:
    std::shared_ptr<IHolidayRepository> m_repository;
    std::shared_ptr<IHolidayReferenceStore> m_store;
};

}  // namespace sorvantik
