#pragma once

#include "packages/core/auth_failure_code.h"
#include "packages/sync/sync_envelope_version.h"
#include "packages/sync/sync_record_json.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <chrono>
#include <exception>
#include <optional>
#include <utility>
#include <variant>

namespace sorvantik {

// One request envelope.
struct SyncRequest
{
    SyncRecordJson envelope;
};

// One decoded answer object and the few members the exchange itself reads.
struct SyncResponse
{
    SyncRecordJson object;

    // "watermark" as text; none when absent, null or of another type.
    std::optional<QString> watermark() const;
    // "next_cursor" as text, or none.
    std::optional<QString> nextCursor() const;
    // "server_timestamp" as it came (null when absent).
    SyncRecordJson serverTimestamp() const;
    // "rejected_mutations" as (mutation id, reason code) in the object's order; absent or null is
    // none. Anything but an object of texts throws FormatException.
    QList<std::pair<QString, QString>> rejections() const;
    // The version block of the whole answer.
    SyncEnvelopeVersion remoteVersion() const { return SyncEnvelopeVersion::fromJson(object); }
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
