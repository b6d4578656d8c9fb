/*
 * Tells a read-only refusal from other errors, by its type or by the marker in its text.
 */
#include "app/core/database/write/readonly_marker.h"

#include "packages/core/readonly_mode_exception.h"

#include <cstring>

namespace sorvantik {

bool isReadonlyDbException(const std::exception& error)
{
    if (dynamic_cast<const ReadonlyModeException*>(&error)) {
        return true;
    }
    return std::strstr(error.what(), kReadonlyMarker) != nullptr;
}

bool isReadonlyDbException(const std::exception_ptr& error)
{
    if (!error) {
        return false;
    }
    // The exception behind the pointer can be inspected only by rethrowing it; one not derived
    // from std::exception has no text to search.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return isReadonlyDbException(e);
    } catch (...) {
        return false;
    }
}

}  // namespace sorvantik
