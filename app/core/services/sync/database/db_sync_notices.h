#pragma once

#include "packages/sync/sync_notices.h"

#include <memory>

namespace sorvantik {

class AppDatabase;

// The notices of imported pages (sync_pending_notices) until a round shows them.
class DbSyncNotices final : public SyncNotices
{
public:
    explicit DbSyncNotices(std::shared_ptr<AppDatabase> database);

    QCoro::Task<void> remember(SyncImportScope& scope, SyncNoticeKind kind, QList<RecordRef> records) override;
    QCoro::Task<SyncNoticeBatch> pending() override;
    QCoro::Task<void> clear(SyncNoticeBatch batch) override;

private:
    std::shared_ptr<AppDatabase> m_database;
};

// The stored text of a kind: "replaced", "discarded".
QString storedText(SyncNoticeKind kind);

// The info toast of a round's notices; none for an empty batch.
std::optional<QString> importNotice(const SyncNoticeBatch& batch);

}  // namespace sorvantik
