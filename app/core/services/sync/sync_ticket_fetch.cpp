/*
 * Awaits the ticket call and turns its result or exception into one of three answers. The two
 * failures with a meaning of their own are caught ahead of the general AppError handler, which
 * would lose the refusal or the wait.
 */
#include "app/core/services/sync/sync_ticket_fetch.h"

#include "app/core/network/failures/rate_limited_exception.h"
#include "app/core/network/failures/unauthorized_exception.h"
#include "packages/observability/app_logger.h"

namespace sorvantik {

QCoro::Task<SyncTicketAnswer> fetchSyncTicket(std::shared_ptr<SyncApi> api)
{
    try {
        auto fetching = api->fetchWsTicket();
        QString ticket = co_await std::move(fetching);
        SyncTicketAnswer answer = SyncTicket{std::move(ticket)};
        co_return answer;
    } catch (const UnauthorizedException&) {
        SyncTicketAnswer refused = SyncTicketRefused{};
        co_return refused;
    } catch (const RateLimitedException& limited) {
        SyncTicketAnswer failed = SyncTicketFailed{limited.retryAfter()};
        co_return failed;
    } catch (const AppError& error) {
        AppLogger::debug(QStringLiteral("WS-Ticket nicht erhalten: ") + error.message(), LogArea::sync);
    } catch (...) {
        AppLogger::debug(QStringLiteral("WS-Ticket nicht erhalten"), LogArea::sync);
    }
    // Both logging handlers fall through to this point, so their answer names no wait.
    SyncTicketAnswer failed = SyncTicketFailed{};
    co_return failed;
}

}  // namespace sorvantik
