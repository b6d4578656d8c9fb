#pragma once

#include "packages/sync/outbox/sync_outbox.h"

#include <memory>

namespace sorvantik {

class AppDatabase;

// The outbox over sync_mutations_log. Holds nothing but the database.
class DbSyncOutbox final : public SyncOutbox
{
public:
    explicit DbSyncOutbox(std::shared_ptr<AppDatabase> database);

    QCoro::Task<QList<OutboxEntry>> dueEntries(int limit, Instant now) override;
    QCoro::Task<QList<OutboxEntry>> allEntries(SyncImportScope* scope) override;
    QCoro::Task<bool> hasEntries() override;
    QCoro::Task<int64_t> countOpenErrors() override;
    // Also raises the clock row's seen stamp to the newest capture it deletes: the server holds
    // those stamps now, and a later pull-back of the clock must not go below them.
    QCoro::Task<void> markSynced(QList<QString> outboxIds) override;
    QCoro::Task<QList<QuarantinedMutation>> applyRejections(std::map<QString, QList<QString>> outboxIds, Instant now,
                                                            QList<std::pair<QString, QString>> reasons) override;
    QCoro::Task<void> discardFor(SyncImportScope& scope, QString table, QList<QString> recordIds) override;
    Stream<QList<QuarantineCause>> quarantineCauses() override;
    QCoro::Task<int64_t> rearm(std::function<bool(QuarantineCause)> accept) override;
    Stream<std::monostate> changes() override;
    QCoro::Task<void> enqueueAsWrites(SyncImportScope* scope, QList<RecordRef> records) override;

private:
    std::shared_ptr<AppDatabase> m_database;
};

}  // namespace sorvantik
