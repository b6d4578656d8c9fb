/*
 * Answers which tables are synchronised, by name or as a list, from syncContract(). Both results
 * are function-local statics: built on the first call, thread-safely, and unchanged afterwards.
 */
#include "app/core/database/synced_tables.h"

#include "packages/sync/sync_contract.h"

#include <algorithm>

namespace sorvantik {

const SyncTable* SyncTableByName::find(const QString& name) const
{
    const auto it = std::find_if(m_tables.cbegin(), m_tables.cend(),
                                 [&](const SyncTable& table) { return table.name == name; });
    // nullptr means the contract has no table of exactly that name, case included.
    return it == m_tables.cend() ? nullptr : &*it;
}

const SyncTableByName& kSyncTableByName()
{
    static const SyncTableByName byName(syncContract());
    return byName;
}

const QStringList& syncRelevantTables()
{
    static const QStringList names = [] {
        QStringList list;
        for (const SyncTable& table : syncContract()) {
            list.append(table.name);
        }
        return list;
    }();
    return names;
}

}  // namespace sorvantik
