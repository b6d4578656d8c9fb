/*
 * Gets the display text by rethrowing the stored exception: an AppError gives its own message,
 * anything else goes through describeError, and no error gives an empty string.
 */
#include "app/features/account/auth_state_text.h"

#include "app/core/result/error_text.h"
#include "packages/core/app_error.h"

namespace sorvantik {

QString authErrorText(const AuthState& state)
{
    if (!state.hasError()) {
        return {};
    }
    try {
        std::rethrow_exception(state.error());
    } catch (const AppError& error) {
        return error.message();
    } catch (...) {
        return describeError(std::current_exception());
    }
}

}  // namespace sorvantik
