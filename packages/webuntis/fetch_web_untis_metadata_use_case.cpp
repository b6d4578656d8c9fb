/*
 * Fetches the WebUntis metadata through a cache and, where allowed, stores the time grid that came
 * with it. A cache hit returns at once and saves no grid. If the fetch or the save throws, the
 * cache stays as it was.
 */
#include "packages/webuntis/fetch_web_untis_metadata_use_case.h"

#include "packages/observability/app_logger.h"

namespace sorvantik {

QCoro::Task<WebUntisMetadata> FetchWebUntisMetadataUseCase::execute(QString server, QString school, bool force,
                                                                    std::function<bool()> sessionAlive,
                                                                    std::optional<qint64> schoolyearId)
{
    const auto gateway = m_gateway;
    const auto timegrid = m_timegrid;
    const TimegridOwnedReader timegridOwned = m_timegridOwned;
    const auto clock = m_clock;
    const auto cache = m_cache;
    QString yearText = QStringLiteral("null");
    if (schoolyearId) {
        yearText = QString::number(*schoolyearId);
    }
    const QString key = server + u'|' + school + u'|' + yearText;
    // force skips only the lookup; the fresh answer still replaces the entry below.
    if (!force) {
        const auto cached = cache->constFind(key);
        if (cached != cache->cend() && clock->now().since(cached->fetchedAt) < cacheAge) {
            co_return cached->metadata;
        }
    }
    auto fetching = gateway->fetchMetadata(server, school, schoolyearId);
    WebUntisMetadata metadata = co_await std::move(fetching);

    const qsizetype units = metadata.timegridUnits ? static_cast<qsizetype>(metadata.timegridUnits->size()) : 0;
    // Asked after the fetch, because the session may have ended meanwhile. Only a definite false
    // permits the save: an empty optional blocks it just as true does.
    if (units > 0 && sessionAlive() && timegridOwned() == std::optional<bool>(false)) {
        auto saving = timegrid->saveTimegrid(metadata.timegridUnits);
        co_await std::move(saving);
        AppLogger::debug(QStringLiteral("Timegrid gespeichert (%1 Einheiten)").arg(units), LogArea::webuntis);
    }
    if (metadata.classNames.isEmpty() && metadata.subjectNames.isEmpty() && metadata.roomNames.isEmpty()) {
        // Nothing worth keeping: the next call asks again.
        co_return metadata;
    }
    // The age counts from here, after fetch and save, not from the start of the request.
    cache->insert(key, Cached{clock->now(), metadata});
    co_return metadata;
}

}  // namespace sorvantik
