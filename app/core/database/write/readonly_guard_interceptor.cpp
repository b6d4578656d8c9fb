/*
 * Swaps an error recognised as a read-only refusal for a plain ReadonlyModeException, so that
 * callers can tell it by type.
 */
#include "app/core/database/write/readonly_guard_interceptor.h"

#include "app/core/database/write/readonly_marker.h"
#include "packages/core/readonly_mode_exception.h"

namespace sorvantik {

std::exception_ptr ReadonlyGuardInterceptor::translateError(std::exception_ptr error)
{
    if (isReadonlyDbException(error)) {
        return std::make_exception_ptr(ReadonlyModeException());
    }
    return error;
}

}  // namespace sorvantik
