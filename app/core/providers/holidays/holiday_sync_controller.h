#pragma once

#include "app/core/providers/holidays/holiday_remote_data_source.h"
#include "packages/class_register/classes/i_settings_repository.h"
#include "packages/core/async/session_life.h"
#include "packages/holidays/i_holiday_reference_store.h"
#include "packages/holidays/i_holiday_sync.h"
#include "packages/school_year/i_school_year_bounds_queries.h"

#include <QHash>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace sorvantik {

// The outcome of one download, shared by every caller that asked for it while it ran.
class HolidayDownload final : public QObject
{
    Q_OBJECT

public:
    std::optional<HolidaySyncOutcome> outcome;

Q_SIGNALS:
    void finished();
};

// Downloads the holidays of a school year for the selected country and region into the cache:
// the year's window (four weeks before to eight weeks after it), nothing written once the session
// ended. One download per country, region and year is in flight at a time.
class HolidaySyncController final : public IHolidaySync
{
public:
    struct Deps
    {
        std::shared_ptr<IHolidayReferenceStore> store;
        std::shared_ptr<HolidayRemoteDataSource> remote;
        std::shared_ptr<ISchoolYearBoundsQueries> bounds;
        std::shared_ptr<ISettingsRepository> settings;
        std::shared_ptr<SessionLife> life;
        std::function<CalendarDay()> today;
    };

    explicit HolidaySyncController(Deps deps);

    QCoro::Task<HolidaySyncOutcome> syncHolidays(QString label) override;
    QCoro::Task<bool> ensureHolidaysFor(QString label, std::function<void()> onSyncStart = {}) override;
    QCoro::Task<void> ensureUpcomingHolidays() override;

private:
    std::shared_ptr<Deps> m_deps;
    // Shared with the downloads, which remove their entry when done (the controller may be gone).
    std::shared_ptr<QHash<QString, std::shared_ptr<HolidayDownload>>> m_inFlight;
};

}  // namespace sorvantik
