/*
 * Gets the stack out of an exception pointer by rethrowing it and catching it by type.
 */
#include "packages/core/app_error.h"

namespace sorvantik {

std::optional<StackTrace> carriedStackTrace(const std::exception_ptr& error)
{
    // Rethrowing a null pointer is undefined, so it is ruled out first.
    if (!error) {
        return std::nullopt;
    }
    try {
        std::rethrow_exception(error);
    } catch (const AppError& appError) {
        if (!appError.stackTrace().isEmpty()) {
            return appError.stackTrace();
        }
    } catch (...) {
    }
    return std::nullopt;
}

}  // namespace sorvantik
