#pragma once

#include "app/core/database/tables/table_ref.h"
#include "app/core/database/upsert.h"
#include "packages/core/app_error.h"
#include "packages/schema/sql_value.h"
#include "packages/schema/sync_record.h"
#include "packages/sync/sync_contract.h"

#include <QList>
#include <QString>

#include <functional>

namespace sorvantik {

// Binds one synchronised table to its contract entry, its table object and its record functions.
// Everything is fixed at construction.
template<typename Table>
class SyncTableSpec
{
public:
    using Row = typename Table::Row;
    using Accessor = std::function<TableRef<Table>(const AppDatabase&)>;
    using Reader = std::function<Row(const SyncRecordJson&)>;
    using Writer = std::function<SyncRecordJson(const Row&)>;

    // Throws ArgumentError when the name is not in the sync contract.
    SyncTableSpec(Accessor table, Reader fromSyncJson, const QString& tableName, Writer toSyncJson)
        : m_entry(contractEntry(tableName))
        , m_table(std::move(table))
        , m_fromSyncJson(std::move(fromSyncJson))
        , m_toSyncJson(std::move(toSyncJson))
    {
    }

    const SyncTable& syncTable() const { return m_entry; }
    TableRef<Table> table(const AppDatabase& database) const { return m_table(database); }

    // The key column named by the contract. Synchronisation addresses rows by text keys, so any other
    // column kind is a contract that does not fit the schema (StateError).
    ColumnInfo pkColumn(const AppDatabase& database) const
    {
        const auto& columns = m_table(database).columnsByName();
        const auto column = columns.constFind(m_entry.primaryKey);
        if (column == columns.cend() || column->kind != ColumnKind::text) {
            throw StateError(
                m_entry.name + QLatin1Char('.') + m_entry.primaryKey
                + QStringLiteral(" ist keine Text-Spalte. Der Sync adressiert Zeilen über Text-Kennungen."));
        }
        return *column;
    }

    SyncRecordJson jsonOf(const Row& row) const { return m_toSyncJson(row); }
    Row fromJson(const SyncRecordJson& record) const { return m_fromSyncJson(record); }

    // Converts every record first, then adds one whole-row upsert per row to the batch; a record that
    // fails to convert throws and leaves the batch untouched.
    void upsertChunk(QList<SqlStatement>& batch, const QList<SyncRecordJson>& records) const
    {
        QList<Row> rows;
        rows.reserve(records.size());
        for (const SyncRecordJson& record : records) {
            rows.append(m_fromSyncJson(record));
        }
        upsertAll<Table>(batch, rows);
    }

private:
    static SyncTable contractEntry(const QString& tableName)
    {
        const SyncTable* entry = kSyncTableByName().find(tableName);
        if (!entry) {
            throw ArgumentError(QStringLiteral("Keine Tabelle dieses Namens im Sync-Vertrag: ") + tableName,
                                QStringLiteral("tableName"));
        }
        return *entry;
    }

    SyncTable m_entry;
    Accessor m_table;
    Reader m_fromSyncJson;
    Writer m_toSyncJson;
};

}  // namespace sorvantik
