#pragma once

#include "packages/class_register/classes/i_settings_repository.h"
#include "packages/core/time/calendar_day.h"
#include "packages/core/time/instant.h"
#include "packages/holidays/i_holiday_repository.h"
#include "packages/retention/i_retention_inventory.h"
#include "packages/retention/i_retention_purge.h"
#include "packages/retention/i_retention_queries.h"
#include "packages/retention/retention_trace.h"
#include "packages/school_year/i_class_inventory.h"
#include "packages/school_year/i_school_year_bounds_queries.h"
#include "packages/school_year/i_school_year_repository.h"

#include <QMap>

#include <functional>
#include <memory>

namespace sorvantik {

class AppDatabase;

// What a purge took: its trace and the rows each synchronised table lost.
struct RetentionPurgeReport
{
    RetentionTrace trace;
    QMap<QString, int> lostRows;
};

// The collaborators of the retention service.
struct RetentionServiceParts
{
    std::shared_ptr<AppDatabase> database;
    std::shared_ptr<IClassInventory> classes;
    std::shared_ptr<IRetentionPurge> purge;
    std::shared_ptr<IRetentionInventory> inventory;
    std::shared_ptr<IHolidayRepository> holidays;
    std::shared_ptr<ISchoolYearRepository> schoolYears;
    std::shared_ptr<ISettingsRepository> settings;
    std::shared_ptr<ISchoolYearBoundsQueries> bounds;
    // Read at each call.
    std::function<CalendarDay()> today;
    std::function<Instant()> now;
};

// The retention settings, the search for what a purge would remove, and the purge itself: one
// privileged transaction (the consent read-only switch does not stop it) whose every step runs in
// that transaction, its trace saved last. A failure anywhere rolls the whole purge back.
class RetentionService final : public IRetentionQueries
{
public:
    explicit RetentionService(RetentionServiceParts parts);

    // The mode (the country's standard without a row) and the stored announcement.
    QCoro::Task<RetentionState> loadState() override;
    QCoro::Task<RetentionScope> findEligible(RetentionMode mode, Instant now) override;

    QCoro::Task<void> setMode(RetentionMode mode);
    QCoro::Task<void> recordAnnouncement(RetentionAnnouncement announcement);
    // Inside the transaction each year is checked again against the mode and bounds stored now:
    // years no longer eligible stay, and lessons never go past the current cutoff. Fails without
    // deleting anything when nothing is left.
    QCoro::Task<RetentionTrace> purge(RetentionScope scope);
    // The purge's own path, rolled back at its end: for tests and benchmarks.
    QCoro::Task<RetentionPurgeReport> dryRunPurge(RetentionScope scope);

private:
    QCoro::Task<RetentionPurgeReport> runPurge(RetentionScope scope, bool dryRun);

    RetentionServiceParts m_parts;
};

}  // namespace sorvantik
