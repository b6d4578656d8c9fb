#pragma once

#include "packages/sync/sync_store.h"

#include <memory>

namespace sorvantik {

class AppDatabase;

// The rows of the synchronised tables as sync record JSON, addressed by contract name and text key.
class DbSyncStore final : public SyncStore
{
public:
    explicit DbSyncStore(std::shared_ptr<AppDatabase> database);

    bool knowsTable(const QString& table) const override;
    std::optional<QStringList> columnsOf(const QString& table) const override;
    QCoro::Task<std::optional<SyncRecordJson>> rowAsJson(SyncImportScope* scope, QString table, QString id) override;
    QCoro::Task<QList<SyncRecordJson>> rowsAsJson(SyncImportScope* scope, QString table, QList<QString> ids) override;
    QCoro::Task<QList<QString>> idsWhere(SyncImportScope* scope, QString table, QString column,
                                         QList<QString> values) override;
    QCoro::Task<QList<QString>> idsAfter(QString table, std::optional<QString> after, int limit) override;
    QCoro::Task<std::map<QString, QSet<QString>>> allIds(SyncImportScope* scope) override;
    QCoro::Task<UpsertResult> upsertRows(SyncImportScope& scope, RowsByTable rows) override;
    QCoro::Task<void> deleteRows(SyncImportScope& scope, IdsByTable ids) override;

private:
    std::shared_ptr<AppDatabase> m_database;
};

// The kind of a row the database refused, by SQLite's extended result code; none for codes that are
// no refusal of the row (busy, I/O, ...), which are passed on.
std::optional<Unrepresentable> refusalKind(int extendedCode);

}  // namespace sorvantik
