#pragma once

#include "packages/core/time/clock.h"
#include "packages/timetable/timegrid/i_timegrid_repository.h"
#include "packages/webuntis/ports/i_untis_gateway.h"

#include <QHash>

#include <functional>
#include <memory>
#include <optional>

namespace sorvantik {

// The school's time grid and names, kept for 12 hours per server, school and school year. A fetched
// grid becomes the teacher's grid only while the teacher keeps no own grid.
class FetchWebUntisMetadataUseCase
{
public:
    // True or false, or none while the settings are not loaded yet.
    using TimegridOwnedReader = std::function<std::optional<bool>()>;

    static constexpr std::chrono::hours cacheAge{12};

    FetchWebUntisMetadataUseCase(std::shared_ptr<IUntisGateway> gateway, std::shared_ptr<ITimegridRepository> timegrid,
                                 TimegridOwnedReader timegridOwned, std::shared_ptr<const Clock> clock)
        : m_gateway(std::move(gateway))
        , m_timegrid(std::move(timegrid))
        , m_timegridOwned(std::move(timegridOwned))
        , m_clock(std::move(clock))
    {
    }

    QCoro::Task<WebUntisMetadata> execute(QString server, QString school, bool force,
                                          std::function<bool()> sessionAlive, std::optional<qint64> schoolyearId);

private:
    struct Cached
    {
        Instant fetchedAt;
        WebUntisMetadata metadata;
    };

    std::shared_ptr<IUntisGateway> m_gateway;
    std::shared_ptr<ITimegridRepository> m_timegrid;
    TimegridOwnedReader m_timegridOwned;
    std::shared_ptr<const Clock> m_clock;
    // Lives as long as the use case; shared with calls in flight.
    std::shared_ptr<QHash<QString, Cached>> m_cache = std::make_shared<QHash<QString, Cached>>();
};

}  // namespace sorvantik
