#pragma once

#include "packages/sync/pull/rejected_row.h"
#include "packages/sync/sync_record_json.h"
#include "packages/sync/sync_write_scope.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>

namespace sorvantik {

// Table name -> rows as sync record JSON.
using RowsByTable = std::map<QString, QList<SyncRecordJson>>;
// Table name -> record ids.
using IdsByTable = std::map<QString, QList<QString>>;

// The rows of the 17 synchronised tables, addressed by contract name and text primary key, always
// as sync record JSON. An unknown table name fails with ArgumentError (argument "table").
class SyncStore
{
public:
    virtual ~SyncStore() = default;

    virtual bool knowsTable(const QString& table) const = 0;
    // Every column of the table, where the store names them: a pulled row that carries them all is
    // stored without reading the local row first. None: every pulled row is merged with it.
    virtual std::optional<QStringList> columnsOf(const QString& table) const
    {
        Q_UNUSED(table);
        return std::nullopt;
    }
    virtual QCoro::Task<std::optional<SyncRecordJson>> rowAsJson(SyncImportScope* scope, QString table, QString id) = 0;
    virtual QCoro::Task<QList<SyncRecordJson>> rowsAsJson(SyncImportScope* scope, QString table,
                                                          QList<QString> ids) = 0;
    // The keys of the rows whose text column holds one of the values; with the key column itself it
    // tells which ids exist.
    virtual QCoro::Task<QList<QString>> idsWhere(SyncImportScope* scope, QString table, QString column,
                                                 QList<QString> values) = 0;
    // Up to `limit` (at most 500) keys greater than `after`, ascending.
    virtual QCoro::Task<QList<QString>> idsAfter(QString table, std::optional<QString> after, int limit) = 0;
    virtual QCoro::Task<std::map<QString, QSet<QString>>> allIds(SyncImportScope* scope) = 0;
    // Writes tables parents first; a table whose batch fails is written row by row, and the rows it
    // cannot store come back as rejected instead of failing the call.
    virtual QCoro::Task<UpsertResult> upsertRows(SyncImportScope& scope, RowsByTable rows) = 0;
    virtual QCoro::Task<void> deleteRows(SyncImportScope& scope, IdsByTable ids) = 0;
};

}  // namespace sorvantik
