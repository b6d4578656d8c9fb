#pragma once

#include "packages/injection/provider.h"
#include "packages/sync/pull/sync_data_processor.h"

#include <memory>

namespace sorvantik {

// Session-only: the page processor over the database and the session's key, stamping debts with
// this build's id.
extern const Provider<std::shared_ptr<SyncDataProcessor>> syncDataProcessorProvider;

}  // namespace sorvantik
