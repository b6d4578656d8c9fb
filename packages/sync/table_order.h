#pragma once

#include "packages/sync/sync_table.h"

#include <QList>

namespace sorvantik {

// The contract in reference order: every table after the tables it references, ties broken by
// contract order. A cycle between different tables throws StateError "Zyklus in den
// Fremdschlüsseln: " with the names of the tables left over.
QList<SyncTable> topologicalOrder();
QList<SyncTable> topologicalOrder(const QList<SyncTable>& contract);

}  // namespace sorvantik
