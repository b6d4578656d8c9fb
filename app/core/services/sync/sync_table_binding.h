#pragma once

#include "app/core/database/sql_executor.h"
#include "app/core/database/tables/sync_tables.h"
#include "app/core/database/upsert.h"
#include "packages/schema/sql_value.h"
#include "packages/sync/sync_record_json.h"
#include "packages/sync/sync_table.h"

#include <QHash>
#include <QList>
#include <QString>

namespace sorvantik {

// One synchronised table as the database adapters address it by name, whatever its row type.
class SyncTableBinding
{
public:
    virtual ~SyncTableBinding() = default;

    virtual const SyncTable& syncTable() const = 0;
    // The SQL table behind it and its columns.
    virtual QString entityName() const = 0;
    virtual const QHash<QString, ColumnInfo>& columnsByName() const = 0;
    // The contract's key column; StateError when it is not a text column.
    virtual ColumnInfo pkColumn(const AppDatabase& database) const = 0;
    // A row read with all columns of the table, as sync record JSON.
    virtual SyncRecordJson jsonOf(const SqlRow& row) const = 0;
    // One whole-row upsert; throws when the record does not convert.
    virtual SqlStatement upsert(const SyncRecordJson& record) const = 0;
    // Whole-row upserts of every record, or nothing when one does not convert.
    virtual void upsertChunk(QList<SqlStatement>& batch, const QList<SyncRecordJson>& records) const = 0;
};

template<typename Table>
class BoundSyncTable final : public SyncTableBinding
{
public:
    explicit BoundSyncTable(SyncTableSpec<Table> spec)
        : m_spec(std::move(spec))
    {
    }

    const SyncTable& syncTable() const override { return m_spec.syncTable(); }
    QString entityName() const override { return Table::entityName(); }
    const QHash<QString, ColumnInfo>& columnsByName() const override { return Table::columnsByName(); }
    ColumnInfo pkColumn(const AppDatabase& database) const override { return m_spec.pkColumn(database); }
    SyncRecordJson jsonOf(const SqlRow& row) const override { return m_spec.jsonOf(Table::map(row)); }
    SqlStatement upsert(const SyncRecordJson& record) const override
    {
        return upsertStatement<Table>(m_spec.fromJson(record));
    }
    void upsertChunk(QList<SqlStatement>& batch, const QList<SyncRecordJson>& records) const override
    {
        m_spec.upsertChunk(batch, records);
    }

private:
    SyncTableSpec<Table> m_spec;
};

}  // namespace sorvantik
