#include "app/core/services/sync/sync_failure_of.h"

#include "app/core/database/sqlite_code.h"
#include "app/core/network/failures/sync_http_status_exception.h"
#include "packages/core/app_error.h"
#include "packages/sync/sync_transport_failure.h"

namespace sorvantik {

namespace {

// SQLite's primary result code for a full disk or database.
constexpr int kSqliteFull = 13;

}  // namespace

SyncFailure syncFailureOf(const std::exception_ptr& cause) noexcept
{
    if (!cause) {
        return SyncFailure::other;
    }
    if (const std::optional<int> code = sqliteExtendedCode(cause); code && (*code & 0xff) == kSqliteFull) {
        return SyncFailure::storageFull;
    }
    try {
        std::rethrow_exception(cause);
    } catch (const SyncTransportFailure&) {
        return SyncFailure::unreachable;
    } catch (const SyncHttpStatusException&) {
        return SyncFailure::serverError;
    } catch (const FormatException&) {
        // The answer of a 200 that is no JSON object, or a record in it that does not read.
        return SyncFailure::serverError;
    } catch (...) {
    }
    return SyncFailure::other;
}

}  // namespace sorvantik
