/*
 * Fulfils the gateway interface without contacting WebUntis: the login and the fetches end in an
 * exception carrying the shared message, while asking for the person id and releasing a session
 * succeed. Callers can thus keep their usual failure and cleanup path.
 */
#pragma once

#include "packages/webuntis/ports/i_untis_gateway.h"

namespace sorvantik {

// The gateway of a build that only shows what other devices imported: every fetch fails at once.
class UntisDisplayOnlyGateway final : public IUntisGateway
{
public:
    static const QString kMessage;

    QCoro::Task<void> authenticate(QString server, QString school, QString username, QString password) override;
    // Stays empty because no login here ever succeeds.
    std::optional<qint64> personId() const override { return std::nullopt; }
    QCoro::Task<WebUntisMetadata> fetchMetadata(QString server, QString school,
                                                std::optional<qint64> schoolyearId) override;
    QCoro::Task<MappedUntisTimetable> fetchTimetable(QString server, QString school, CalendarDay first,
                                                     CalendarDay last, WebUntisMetadata metadata) override;
    QCoro::Task<UntisSchoolYearDates> getSchoolYearDates(QString server, QString school, int startYear) override;
    QCoro::Task<void> releaseSession(QString server, QString school) override;
};

}  // namespace sorvantik
