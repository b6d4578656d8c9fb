/*
 * Builds one binding per type in SyncedTableTypes and offers the same shared objects in three
 * views: the plain list, a lookup by name and a list in reference order. Each view is a
 * function-local static, built on first use from the one before it, so the order of static
 * initialisation across files does not matter.
 */
#include "app/core/services/sync/sync_table_registry.h"

#include "app/core/database/app_database.h"
#include "packages/core/app_error.h"
#include "packages/schema/sync_extensions.h"
#include "packages/sync/table_order.h"

namespace sorvantik {

namespace {

template<typename Table>
std::shared_ptr<const SyncTableBinding> bind()
{
    using Sync = SyncRecord<Table>;
    return std::make_shared<BoundSyncTable<Table>>(
        SyncTableSpec<Table>([](const AppDatabase& database) { return database.table<Table>(); }, &Sync::fromSyncJson,
                             Table::entityName(), &Sync::toSyncJson));
}

template<typename... Tables>
SyncTableBindings bindAll(std::tuple<Tables...>*)
{
    return SyncTableBindings{bind<Tables>()...};
}

}  // namespace

const SyncTableBindings& kSyncTableSpecs()
{
    // The null pointer merely carries the tuple type from which Tables is deduced; it is never
    // dereferenced.
    static const SyncTableBindings bindings = bindAll(static_cast<SyncedTableTypes*>(nullptr));
    return bindings;
}

SyncTableSpecByName::SyncTableSpecByName(const SyncTableBindings& bindings)
{
    for (const auto& binding : bindings) {
        m_bindings.insert(binding->syncTable().name, binding);
    }
}

std::shared_ptr<const SyncTableBinding> SyncTableSpecByName::find(const QString& table) const
{
    // value() yields a default-constructed pointer for an unknown name, which is the null that
    // at() turns into an ArgumentError.
    return m_bindings.value(table);
}

const SyncTableBinding& SyncTableSpecByName::at(const QString& table) const
{
    if (const auto binding = find(table)) {
        return *binding;
    }
    throw ArgumentError(QStringLiteral("Keine Sync-Tabelle dieses Namens (Vertrags-Drift?)"), QStringLiteral("table"));
}

const SyncTableSpecByName& kSyncTableSpecByName()
{
    static const SyncTableSpecByName byName(kSyncTableSpecs());
    return byName;
}

const SyncTableBindings& kSyncTableSpecsInOrder()
{
    static const SyncTableBindings ordered = [] {
        SyncTableBindings list;
        // Every contract table has a binding.
        for (const SyncTable& table : topologicalOrder()) {
            list.append(kSyncTableSpecByName().find(table.name));
        }
        return list;
    }();
    return ordered;
}

}  // namespace sorvantik
