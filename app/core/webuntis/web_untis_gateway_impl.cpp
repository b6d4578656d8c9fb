/*
 * Puts the WebUntis client behind the gateway interface and turns its answers into the types the
 * interface promises. Each request runs as a free coroutine that holds its own shares of the
 * client, clock and encryption, so it does not depend on the gateway object while it waits.
 * translated() wraps that work and changes the type of refusals on the way out. The login state
 * lives in the client: authenticate() comes first, and releaseSession() gives the login back.
 */
#include "app/core/webuntis/web_untis_gateway_impl.h"

#include "app/core/webuntis/web_untis_api_exception.h"
#include "packages/observability/app_logger.h"
#include "packages/webuntis/untis_gateway_exception.h"
#include "packages/webuntis/untis_metadata_loader.h"
#include "packages/webuntis/mapping/web_untis_mapper.h"

#include <nlohmann/json.hpp>

namespace sorvantik {

namespace {

// The translation step: only WebUntis' own refusals change their type.
template<typename T>
QCoro::Task<T> translated(QCoro::Task<T> work)
{
    // A QCoro task starts when it is called and keeps its exception until it is awaited, so even a
    // failure before the first request surfaces inside this try.
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(work);
        } else {
            co_return co_await std::move(work);
        }
    } catch (const WebUntisApiException& refusal) {
        // The cross-year case is told apart by the message text, not by a code, and is tested
        // before the general one.
        if (refusal.isCrossYearError()) {
            throw UntisCrossYearException(refusal.message(), refusal.code());
        }
        throw UntisGatewayException(refusal.message(), refusal.code());
    }
}

QCoro::Task<MappedUntisTimetable> mappedTimetable(std::shared_ptr<WebUntisService> client,
                                                  std::shared_ptr<DataEncryptionService> encryption,
                                                  std::shared_ptr<const Clock> clock, QString server, QString school,
                                                  DaySpan days, WebUntisMetadata metadata)
{
    auto fetching = client->fetchTeacherTimetable(server, school, days);
    const nlohmann::ordered_json periods = co_await std::move(fetching);
    // Read after the wait, because an expired session makes the client sign in again during the
    // fetch and store the person id anew. The fetch refuses to start without an id, so it can be
    // missing here only if the login changed meanwhile; the lessons are mapped all the same.
    const std::optional<qint64> personId = client->personId();
    if (!personId) {
        AppLogger::warn(QStringLiteral("WebUntis ohne personId – Stunden-Rollen bleiben unbestimmt"),
                        LogArea::webuntis);
    }
    co_return WebUntisMapper::map(periods, metadata.timegridUnits, metadata.classNames, metadata.subjectNames,
                                  metadata.roomNames, *encryption,
                                  personId ? std::optional(QString::number(*personId)) : std::nullopt, *clock);
}

QCoro::Task<WebUntisMetadata> loadedMetadata(std::shared_ptr<WebUntisService> client,
                                             std::shared_ptr<const Clock> clock, QString server, QString school,
                                             std::optional<qint64> schoolyearId)
{
    // The loader logs a failed name list itself: only the time grid's failure reaches the translation.
    auto loading = UntisMetadataLoader::fetchMetadata(*client, server, school, schoolyearId, *clock);
    co_return co_await std::move(loading);
}

QCoro::Task<UntisSchoolYearDates> schoolYearDates(std::shared_ptr<WebUntisService> client, QString server,
                                                  QString school, int startYear)
{
    auto asking = client->getExactSchoolYearDates(server, school, startYear);
    const WebUntisSchoolYear year = co_await std::move(asking);
    // Without a session the client answers with assumed dates and no id, so the id may be empty
    // here.
    co_return UntisSchoolYearDates{year.zeitraum, year.id};
}

}  // namespace

WebUntisGatewayImpl::WebUntisGatewayImpl(std::shared_ptr<WebUntisService> client,
                                         std::shared_ptr<DataEncryptionService> encryption,
                                         std::shared_ptr<const Clock> clock)
    : m_client(std::move(client))
    , m_encryption(std::move(encryption))
    , m_clock(std::move(clock))
{
}

QCoro::Task<void> WebUntisGatewayImpl::authenticate(QString server, QString school, QString username, QString password)
{
    // Each success counts as one holder of the session in the client and is to be matched by one
    // releaseSession().
    return translated(m_client->authenticate(server, school, username, password));
}

std::optional<qint64> WebUntisGatewayImpl::personId() const
{
    return m_client->personId();
}

QCoro::Task<WebUntisMetadata> WebUntisGatewayImpl::fetchMetadata(QString server, QString school,
                                                                 std::optional<qint64> schoolyearId)
{
    return translated(loadedMetadata(m_client, m_clock, server, school, schoolyearId));
}

QCoro::Task<MappedUntisTimetable> WebUntisGatewayImpl::fetchTimetable(QString server, QString school, CalendarDay first,
                                                                      CalendarDay last, WebUntisMetadata metadata)
{
    // A first day after the last is refused here, before any request.
    const DaySpan days(first, last);
    // The day span is built outside translated(), so its refusal keeps its own type; as this is a
    // coroutine, it reaches the caller through the returned task.
    auto work = translated(mappedTimetable(m_client, m_encryption, m_clock, server, school, days, std::move(metadata)));
    co_return co_await std::move(work);
}

QCoro::Task<UntisSchoolYearDates> WebUntisGatewayImpl::getSchoolYearDates(QString server, QString school, int startYear)
{
    return translated(schoolYearDates(m_client, server, school, startYear));
}

QCoro::Task<void> WebUntisGatewayImpl::releaseSession(QString server, QString school)
{
    // Sends nothing itself: the client lowers its holder count and may start the idle timer, so
    // this task finishes without waiting.
    m_client->releaseSession(server, school);
    co_return;
}

}  // namespace sorvantik
