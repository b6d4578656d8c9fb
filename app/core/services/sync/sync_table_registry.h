#pragma once

#include "app/core/services/sync/sync_table_binding.h"

#include <QList>
#include <QString>

#include <memory>

namespace sorvantik {

using SyncTableBindings = QList<std::shared_ptr<const SyncTableBinding>>;

// The bindings of the 17 synchronised tables; built at first use and kept for the process. A binding
// whose name is not in the contract fails that first use with ArgumentError (argument "tableName").
const SyncTableBindings& kSyncTableSpecs();

class SyncTableSpecByName
{
public:
    explicit SyncTableSpecByName(const SyncTableBindings& bindings);

    // The binding of that table, or null.
    std::shared_ptr<const SyncTableBinding> find(const QString& table) const;
    // Throws ArgumentError "Keine Sync-Tabelle dieses Namens (Vertrags-Drift?)" (argument "table").
    const SyncTableBinding& at(const QString& table) const;

private:
    QHash<QString, std::shared_ptr<const SyncTableBinding>> m_bindings;
};

const SyncTableSpecByName& kSyncTableSpecByName();
// The bindings in reference order: every walk over several tables takes this order.
const SyncTableBindings& kSyncTableSpecsInOrder();

}  // namespace sorvantik
