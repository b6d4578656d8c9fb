#pragma once

#include "app/core/database/sql_executor.h"
#include "app/core/database/tables/tests/sync_samples.h"
#include "packages/sync/sync_record_json.h"

#include <QCoroTask>
#include <QString>

// The sample records of the synchronised tables and how tests write them. The dispatch to each
// table's declaration is in synced_table_dispatch.h; a test that only writes records includes this
// lighter header.
namespace sorvantik::test {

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

// Inserts a record as a row of its table, through its record reader. Both are compiled once, in
// synced_table_dispatch.cpp: the writes of every synchronised table are heavy to instantiate.
QCoro::Task<void> insertRecord(const SqlExecutor& executor, QString table, SyncRecordJson record);
// Every sample row in contract order, so the parents come first.
QCoro::Task<void> insertSamples(const SqlExecutor& executor);

}  // namespace sorvantik::test
