#pragma once

#include "packages/core/auth_failure_code.h"
#include "packages/sync/sync_record_json.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <exception>
#include <optional>
#include <variant>

namespace sorvantik {

// One request envelope.
struct SyncRequest
{
    SyncRecordJson envelope;
};

// One decoded answer object.
struct SyncResponse
{
    SyncRecordJson object;
};

struct SyncAccepted
{
    SyncResponse response;
};
struct SyncPayloadTooLarge
{
};
// HTTP 429 with the wait the server asked for, if any.
struct SyncThrottled
{
    std::optional<std::chrono::seconds> retryAfter;
};
// HTTP 426: the app's data format is too old; the error keeps its stack.
struct SyncFormatRejected
{
    std::exception_ptr error;
};
struct SyncRebuildRequired
{
};
struct SyncRestoreRequired
{
};
// No token, or HTTP 401/403.
struct SyncSessionRejected
{
    QString message;
    AuthFailureCode code = AuthFailureCode::tokenInvalid;
};

// Exactly one value per push.
using SyncPushOutcome = std::variant<SyncAccepted, SyncPayloadTooLarge, SyncThrottled, SyncFormatRejected,
                                     SyncRebuildRequired, SyncRestoreRequired, SyncSessionRejected>;

// Sends one request to the account server. A failure of the transport throws SyncTransportFailure;
// every other error passes through unchanged.
class SyncGateway
{
public:
    virtual ~SyncGateway() = default;

    virtual QCoro::Task<SyncPushOutcome> push(SyncRequest request) = 0;
};

}  // namespace sorvantik
