/*
 * Reduces the states of several sources to the single one a screen has to show, and hashes such a
 * state.
 */
#include "app/core/utils/async_join.h"

namespace sorvantik {

size_t qHash(const AsyncGate& gate, size_t seed) noexcept
{
    // Errors compare by identity; hashing only whether there is one stays consistent with that.
    return qHashMulti(seed, gate.loading, gate.hasValue, gate.hasError, gate.stackTrace.size());
}

std::optional<AsyncValue<std::monostate>> joinAsyncGate(const QList<AsyncGate>& gates)
{
    // Errors get a full pass of their own, so a failed source wins even when a loading one stands
    // before it.
    for (const AsyncGate& gate : gates) {
        if (gate.hasError) {
            return AsyncValue<std::monostate>::error(gate.error, gate.stackTrace.isEmpty() ? StackTrace::current(1)
                                                                                           : gate.stackTrace);
        }
    }
    for (const AsyncGate& gate : gates) {
        if (gate.loading && !gate.hasValue) {
            return AsyncValue<std::monostate>::loading();
        }
    }
    // Also the result for an empty list.
    return std::nullopt;
}

}  // namespace sorvantik
