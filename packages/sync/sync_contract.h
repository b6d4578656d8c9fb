#pragma once

#include "packages/sync/sync_table.h"

#include <QList>

namespace sorvantik {

// The 17 synchronised tables in contract order. Constant for the life of the process.
const QList<SyncTable>& syncContract();

}  // namespace sorvantik
