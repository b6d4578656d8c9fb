/*
 * Sorts the sync tables so that each one comes after the other listed tables it references. Each
 * pass takes the first remaining table whose references are already placed, then searches again
 * from the front, which keeps list order among tables that are free at the same time. If no
 * remaining table is ready, the sort throws instead of returning a partial order.
 */
#include "packages/sync/table_order.h"

#include "packages/core/app_error.h"
#include "packages/sync/sync_contract.h"

#include <QSet>
#include <QStringList>

#include <algorithm>

namespace sorvantik {

QList<SyncTable> topologicalOrder()
{
    return topologicalOrder(syncContract());
}

QList<SyncTable> topologicalOrder(const QList<SyncTable>& contract)
{
    QSet<QString> known;
    for (const SyncTable& table : contract) {
        known.insert(table.name);
    }
    QList<SyncTable> remaining = contract;
    QSet<QString> placed;
    QList<SyncTable> result;
    // A reference to itself or to a table outside the contract never holds a table back.
    const auto ready = [&](const SyncTable& table) {
        return std::all_of(table.references.cbegin(), table.references.cend(), [&](const Reference& reference) {
            return reference.table == table.name || !known.contains(reference.table)
                   || placed.contains(reference.table);
        });
    };
    while (!remaining.isEmpty()) {
        const auto next = std::find_if(remaining.begin(), remaining.end(), ready);
        if (next == remaining.end()) {
            QStringList names;
            for (const SyncTable& table : remaining) {
                names.append(table.name);
            }
            throw StateError(QStringLiteral("Zyklus in den Fremdschlüsseln: ") + names.join(QStringLiteral(", ")));
        }
        // Name and table are copied out first, because erase below invalidates next.
        placed.insert(next->name);
        result.append(*next);
        remaining.erase(next);
    }
    return result;
}

}  // namespace sorvantik
