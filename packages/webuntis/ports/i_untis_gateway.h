#pragma once

#include "packages/core/time/calendar_day.h"
#include "packages/webuntis/mapping/mapped_untis_timetable.h"
#include "packages/webuntis/mapping/untis_school_year_dates.h"
#include "packages/webuntis/mapping/web_untis_metadata.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace sorvantik {

// The week synchronisation's only way to WebUntis. Refusals arrive as UntisGatewayException or
// UntisCrossYearException; time-outs and connection failures pass unchanged.
class IUntisGateway
{
public:
    virtual ~IUntisGateway() = default;

    // Reuses a held session for the same login.
    virtual QCoro::Task<void> authenticate(QString server, QString school, QString username, QString password) = 0;
    // The teacher's WebUntis person id of the session.
    virtual std::optional<qint64> personId() const = 0;
    // Fails only when the time grid cannot be fetched.
    virtual QCoro::Task<WebUntisMetadata> fetchMetadata(QString server, QString school,
                                                        std::optional<qint64> schoolyearId) = 0;
    virtual QCoro::Task<MappedUntisTimetable> fetchTimetable(QString server, QString school, CalendarDay first,
                                                             CalendarDay last, WebUntisMetadata metadata) = 0;
    virtual QCoro::Task<UntisSchoolYearDates> getSchoolYearDates(QString server, QString school, int startYear) = 0;
    // Arms the idle logout.
    virtual QCoro::Task<void> releaseSession(QString server, QString school) = 0;
};

}  // namespace sorvantik
