#pragma once

#include "app/core/webuntis/web_untis_service.h"
#include "packages/core/time/clock.h"
#include "packages/crypto/data_encryption_service.h"
#include "packages/webuntis/ports/i_untis_gateway.h"

#include <memory>

namespace sorvantik {

// The gateway over the client: WebUntis refusals become UntisGatewayException (or
// UntisCrossYearException for a range across school years) with message and code unchanged;
// time-outs, connection failures and answers of the wrong shape pass as they are.
class WebUntisGatewayImpl final : public IUntisGateway
{
public:
    WebUntisGatewayImpl(std::shared_ptr<WebUntisService> client, std::shared_ptr<DataEncryptionService> encryption,
                        std::shared_ptr<const Clock> clock);

    QCoro::Task<void> authenticate(QString server, QString school, QString username, QString password) override;
    std::optional<qint64> personId() const override;
    QCoro::Task<WebUntisMetadata> fetchMetadata(QString server, QString school,
                                                std::optional<qint64> schoolyearId) override;
    QCoro::Task<MappedUntisTimetable> fetchTimetable(QString server, QString school, CalendarDay first,
                                                     CalendarDay last, WebUntisMetadata metadata) override;
    QCoro::Task<UntisSchoolYearDates> getSchoolYearDates(QString server, QString school, int startYear) override;
    QCoro::Task<void> releaseSession(QString server, QString school) override;

private:
    std::shared_ptr<WebUntisService> m_client;
    std::shared_ptr<DataEncryptionService> m_encryption;
    std::shared_ptr<const Clock> m_clock;
};

}  // namespace sorvantik
