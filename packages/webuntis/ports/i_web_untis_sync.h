#pragma once

#include "packages/core/time/calendar_day.h"
#include "packages/core/school_year/school_year_config_set.h"
#include "packages/webuntis/import_analysis.h"
#include "packages/webuntis/mapping/untis_school_year_dates.h"
#include "packages/webuntis/untis_sync_result.h"

#include <QCoroTask>

#include <optional>

namespace sorvantik {

// The session's operations that talk to the school's WebUntis server.
class IWebUntisSync
{
public:
    virtual ~IWebUntisSync() = default;

    // The weeks around today (or the week of targetDate alone) whose stored copies are not fresh.
    // Every failure becomes a result.
    virtual QCoro::Task<UntisSyncResult> syncTeacherTimetable(bool force = false,
                                                              std::optional<CalendarDay> targetDate = std::nullopt) = 0;
    // The school's time grid, fetched afresh; no observer pause, no synchronisation afterwards.
    virtual QCoro::Task<UntisSyncResult> fetchTimegrid() = 0;
    // None when WebUntis cannot give them; never throws.
    virtual QCoro::Task<std::optional<UntisSchoolYearDates>> fetchSchoolYearDates(int startYear) = 0;
    // Imports the school year's lessons, then finds the pairs no local class is linked to.
    // Missing credentials throw WebUntisSyncException.
    virtual QCoro::Task<ImportAnalysis> analyzeMissingClassesForYear(QString label, UntisProgress onProgress = {}) = 0;
    virtual QCoro::Task<FullYearImport> syncFullYear(QString label, UntisProgress onProgress,
                                                     SchoolYearConfigSet configSet) = 0;
    // Logs in with the given values and releases the session; stores nothing.
    virtual QCoro::Task<void> testCredentials(QString password, QString school, QString server, QString username) = 0;
};

}  // namespace sorvantik
