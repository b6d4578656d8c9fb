#pragma once

#include "app/core/database/sql_executor.h"
#include "app/core/database/sync_extensions.h"
#include "app/core/database/tables/table_writes.h"
#include "app/core/database/tests/sync_samples.h"

#include <QCoroTask>

#include <gtest/gtest.h>

#include <tuple>
#include <utility>

namespace sorvantik::test {

namespace detail {

template<typename F, std::size_t... I>
void withSyncedTable(const QString& name, F& f, std::index_sequence<I...>)
{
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

inline SyncRecordJson parseRecord(const char* text)
{
    return SyncRecordJson::parse(text);
}

// The sample's record with its key replaced, so it does not collide with the sample row itself.
inline SyncRecordJson withKey(const SyncSample& sample, const QString& key)
{
    SyncRecordJson record = parseRecord(sample.record);
    const bool settings = QLatin1String(sample.table) == QLatin1String("app_settings");
    record[settings ? "key" : "id"] = key.toStdString();
    return record;
}

inline QString keyOf(const SyncSample& sample)
{
    const SyncRecordJson record = parseRecord(sample.record);
    return QString::fromStdString(record.contains("key") ? record["key"].get<std::string>()
                                                         : record["id"].get<std::string>());
}

// Inserts a record as a row of its table, through its record reader.
inline QCoro::Task<void> insertRecord(const SqlExecutor& executor, QString table, SyncRecordJson record)
{
    SqlStatement statement;
    withSyncedTable(table, [&]<typename Table>() {
        statement = insertStatement<Table>(Table::toColumns(SyncRecord<Table>::fromSyncJson(record)));
    });
    auto inserted = executor.run(statement);
    co_await inserted;
}

// Every sample row in contract order, so the parents come first.
inline QCoro::Task<void> insertSamples(const SqlExecutor& executor)
{
    for (const SyncSample& sample : syncSamples()) {
        auto inserted = insertRecord(executor, QString::fromLatin1(sample.table), parseRecord(sample.record));
        co_await inserted;
    }
}

}  // namespace sorvantik::test
