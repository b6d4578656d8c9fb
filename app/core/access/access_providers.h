#pragma once

#include "packages/access/access_state.h"
#include "packages/access/i_access_enforcement.h"
#include "packages/injection/provider.h"

#include <memory>

namespace sorvantik {

// Root-shared ("accessStateProvider"): the one status store, handed to session containers as a value.
extern const Provider<AccessState> accessStateProvider;
extern const Provider<std::shared_ptr<IAccessQueries>> accessQueriesProvider;
// The service of the container that reads it; only a session container's has a session life.
extern const Provider<std::shared_ptr<IAccessEnforcement>> accessEnforcementProvider;
// The current status (follows the store) and whether the account is read-only now.
extern const Provider<AccessStatusRef> accessStatusProvider;
extern const Provider<bool> isReadonlyProvider;

}  // namespace sorvantik
