/*
 * Peels wrapper exceptions off an error: innermostCause calls innerCause repeatedly, and
 * innerCause rethrows the error to learn its run-time type, which it then looks up in the
 * errorWrappers table.
 */
#include "app/core/result/error_wrappers.h"

#include "packages/injection/provider_exception.h"

#include <typeinfo>

namespace sorvantik {

namespace {

constexpr int kMaxUnwrapSteps = 4;

}  // namespace

const std::vector<std::pair<std::type_index, ErrorUnwrapper>>& errorWrappers()
{
    // The database layer hands SQLite's errors on unwrapped (also across its worker thread), so
    // the state container's wrapper is the only one.
    static const std::vector<std::pair<std::type_index, ErrorUnwrapper>> wrappers{
        {typeid(ProviderException),
         [](const std::exception& wrapper) -> std::optional<ErrorCause> {
             // The cast relies on innerCause calling an entry only after the exact type has
             // matched.
             const auto& failure = static_cast<const ProviderException&>(wrapper);
             if (!failure.cause()) {
                 return std::nullopt;
             }
             return ErrorCause{failure.cause(), failure.causeStack()};
         }},
    };
    return wrappers;
}

std::optional<ErrorCause> innerCause(const std::exception_ptr& error)
{
    if (!error) {
        return std::nullopt;
    }
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& wrapper) {
        // typeid on the reference yields the type of the thrown object, not std::exception, so a
        // subclass of ProviderException matches no entry.
        const std::type_index type(typeid(wrapper));
        for (const auto& [wrapperType, unwrap] : errorWrappers()) {
            if (wrapperType == type) {
                return unwrap(wrapper);
            }
        }
    } catch (...) {
    }
    return std::nullopt;
}

std::exception_ptr innermostCause(std::exception_ptr error)
{
    for (int step = 0; step < kMaxUnwrapSteps; ++step) {
        // Stops at the first error without a cause; the equality test also ends the loop at a
        // wrapper that names itself.
        const auto cause = innerCause(error);
        if (!cause || !cause->error || cause->error == error) {
            break;
        }
        error = cause->error;
    }
    return error;
}

}  // namespace sorvantik
