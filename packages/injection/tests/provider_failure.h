#pragma once

#include "packages/injection/container.h"

#include <QString>

namespace sorvantik::test {

// The message of the StateError behind a failed read of the provider; empty when the read
// succeeds or fails otherwise.
template<typename P>
QString stateErrorOf(Container& container, const P& provider)
{
    try {
        container.read(provider);
    } catch (const ProviderException& error) {
        try {
            std::rethrow_exception(error.cause());
        } catch (const StateError& cause) {
            return cause.message();
        } catch (...) {
        }
    }
    return {};
}

}  // namespace sorvantik::test
