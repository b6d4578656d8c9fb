/*
 * Turns a table name into a compile-time table type by comparing it with each entry of
 * SyncedTableTypes. The callable is instantiated for every type in that tuple, so its body must
 * compile for all of them.
 */
#pragma once

#include "app/core/database/tables/table_writes.h"
#include "app/core/database/tables/tests/synced_records.h"
#include "packages/schema/sync_extensions.h"

#include <gtest/gtest.h>

#include <tuple>
#include <utility>

namespace sorvantik::test {

namespace detail {

template<typename F, std::size_t... I>
void withSyncedTable(const QString& name, F& f, std::index_sequence<I...>)
{
    // The fold over || stops at the first match, and the comma expression makes the call count as
    // true.
    const bool found = ((std::tuple_element_t<I, SyncedTableTypes>::entityName() == name
                             ? (f.template operator()<std::tuple_element_t<I, SyncedTableTypes>>(), true)
                             : false)
                        || ...);
    if (!found) {
        ADD_FAILURE() << "no synchronised table " << name.toStdString();
    }
}

}  // namespace detail

// Calls f.template operator()<Table>() with the declaration of the named synchronised table.
template<typename F>
void withSyncedTable(const QString& name, F&& f)
{
    detail::withSyncedTable(name, f, std::make_index_sequence<std::tuple_size_v<SyncedTableTypes>>());
}

}  // namespace sorvantik::test
