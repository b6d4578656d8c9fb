#pragma once

#include "packages/core/time/calendar_day.h"
#include "packages/core/local_prefs_store.h"
#include "packages/school_year/i_school_year_view_queries.h"
#include "packages/school_year/src/school_year_bounds_service.h"

#include <functional>
#include <memory>

namespace sorvantik {

// Which school year the screens show, kept in the device-local preferences: the stored choice,
// its rollover to the new school year and the one-time notice of that rollover.
class SchoolYearViewService final : public ISchoolYearViewQueries
{
public:
    static inline const QString activeYearKey = QStringLiteral("active_school_year");
    static inline const QString rolloverAckKey = QStringLiteral("rollover_ack_label");

    // today gives today's calendar day at each call.
    SchoolYearViewService(std::shared_ptr<ILocalPrefsStore> localPrefs, std::shared_ptr<SchoolYearBoundsService> bounds,
                          std::function<CalendarDay()> today);

    Stream<std::optional<ActiveYearState>> watchActiveYear() override;
    QCoro::Task<std::optional<ActiveYearState>> readActiveYear() override;
    QCoro::Task<std::optional<QString>> pendingRolloverNotice() override;

    // Stores the choice and gives the day to show in that year: today when it lies in the year,
    // else the year's first day. A text that is no label fails before anything is stored.
    QCoro::Task<CalendarDay> setYear(QString label, YearChoiceReason reason);
    // The new label when the stored choice was moved on to the current year.
    QCoro::Task<std::optional<QString>> rolloverIfDue();
    QCoro::Task<void> acknowledgeRollover(QString label);

private:
    std::shared_ptr<ILocalPrefsStore> m_localPrefs;
    std::shared_ptr<SchoolYearBoundsService> m_bounds;
    std::function<CalendarDay()> m_today;
};

}  // namespace sorvantik
