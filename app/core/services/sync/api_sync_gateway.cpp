/*
 * Sends one sync request through the API and turns its typed exceptions into outcome values, so
 * the caller branches on a result. Six known refusals are returned; what remains is split by
 * noAnswerReached into a SyncTransportFailure or a plain rethrow. No state is kept between calls.
 */
#include "app/core/services/sync/api_sync_gateway.h"

#include "app/core/network/no_answer.h"
#include "app/core/network/failures/payload_too_large_exception.h"
#include "app/core/network/failures/rate_limited_exception.h"
#include "app/core/network/failures/sync_format_unsupported_exception.h"
#include "app/core/network/failures/sync_rebuild_required_exception.h"
#include "app/core/network/failures/sync_restore_required_exception.h"
#include "app/core/network/failures/unauthorized_exception.h"
#include "packages/sync/sync_transport_failure.h"

#include <chrono>

namespace sorvantik {

ApiSyncGateway::ApiSyncGateway(std::shared_ptr<SyncApi> api)
    : m_api(std::move(api))
{
}

QCoro::Task<SyncPushOutcome> ApiSyncGateway::push(SyncRequest request)
{
    // The local copy keeps the API object alive while the coroutine is suspended, even if the
    // gateway is destroyed meanwhile.
    const auto api = m_api;
    try {
        nlohmann::ordered_json object = co_await api->syncData(std::move(request.envelope));
        co_return SyncAccepted{SyncResponse{std::move(object)}};
    } catch (const PayloadTooLargeException&) {
        co_return SyncPayloadTooLarge{};
    } catch (const RateLimitedException& limited) {
        std::optional<std::chrono::seconds> wait;
        // Without a retryAfter value the wait stays empty, which is distinct from a wait of zero
        // seconds.
        if (const auto retryAfter = limited.retryAfter()) {
            wait = std::chrono::duration_cast<std::chrono::seconds>(*retryAfter);
        }
        co_return SyncThrottled{wait};
    } catch (const SyncFormatUnsupportedException&) {
        // The exception pointer keeps the error object alive after this handler ends.
        co_return SyncFormatRejected{std::current_exception()};
    } catch (const SyncRebuildRequiredException&) {
        co_return SyncRebuildRequired{};
    } catch (const SyncRestoreRequiredException&) {
        co_return SyncRestoreRequired{};
    } catch (const UnauthorizedException& refused) {
        co_return SyncSessionRejected{refused.message(), refused.code()};
    } catch (...) {
        if (noAnswerReached(std::current_exception())) {
            throw SyncTransportFailure(std::current_exception());
        }
        throw;
    }
}

}  // namespace sorvantik
