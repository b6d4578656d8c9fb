/*
 * Checks what an import leaves behind in the database: notices for the user, the acknowledged
 * conflict number and the pulled rows. An import runs as an optional preparation followed by a
 * step that receives the scope for its writes. The tests make either part fail, or start a local
 * write in between, and then read the tables and the capture log. The wording of the notice is
 * tested apart from this, without a database.
 */
#include "app/core/services/sync/database/db_sync_conflict_ack.h"
#include "app/core/services/sync/database/db_sync_notices.h"
#include "app/core/services/sync/database/db_sync_store.h"
#include "app/core/services/sync/tests/sync_adapter_fixture.h"
#include "packages/core/app_error.h"

#include <gtest/gtest.h>

using namespace sorvantik;

namespace {

const RecordRef kG1{QStringLiteral("g1"), QStringLiteral("grades")};
const RecordRef kG2{QStringLiteral("g2"), QStringLiteral("grades")};

// Key and time are fixed, so all records built here address the same settings row and a second
// upsert updates it instead of adding another.
SyncRecordJson setting(const char* value)
{
    auto record = SyncRecordJson::parse(R"({"key":"accent","value":"","updated_at":"2024-03-01T12:00:00.000Z"})");
    record["value"] = value;
    return record;
}

class DbSyncImportTest : public test::SyncAdapterTest
{
protected:
    void SetUp() override
    {
        SyncAdapterTest::SetUp();
        notices = std::make_shared<DbSyncNotices>(db());
    }

    void remember(SyncNoticeKind kind, QList<RecordRef> records)
    {
        std::shared_ptr<DbSyncNotices> store = notices;
        inImport([&](SyncImportScope& scope) -> QCoro::Task<void> { co_await store->remember(scope, kind, records); });
    }

    std::shared_ptr<DbSyncNotices> notices;
};

TEST_F(DbSyncImportTest, NoticesAreKeptOncePerKindAndRecordAndClearedExactly)
{
    // The record is repeated within one call and again in a second call, and both must collapse
    // into one notice. The same record under another kind is a notice of its own.
    remember(SyncNoticeKind::replaced, {kG1, kG1});
    remember(SyncNoticeKind::replaced, {kG1});
    remember(SyncNoticeKind::discarded, {kG1});
    const SyncNoticeBatch read = test::waitFor(notices->pending());
    EXPECT_EQ(read, (SyncNoticeBatch{{SyncNoticeKind::replaced, {kG1}}, {SyncNoticeKind::discarded, {kG1}}}));

    // A notice that arrives after the batch was read stays.
    remember(SyncNoticeKind::replaced, {kG2});
    // Clearing takes the batch that was read, not the whole table, so g2, remembered after the
    // read, survives. Clearing an empty batch removes nothing.
    test::waitFor(notices->clear(read));
    test::waitFor(notices->clear({}));
    EXPECT_EQ(test::waitFor(notices->pending()), (SyncNoticeBatch{{SyncNoticeKind::replaced, {kG2}}}));
}

TEST(ImportNotice, CountsReplacedEntriesOverAllKindsElseTheDiscardedChanges)
{
    // Builds the ids from r<from> upwards, so the caller decides by the ranges whether two kinds
    // share records.
    const auto records = [](int from, int count) {
        QSet<RecordRef> set;
        for (int i = from; i < from + count; ++i) {
            set.insert(RecordRef{QStringLiteral("r%1").arg(i), QStringLiteral("grades")});
        }
        return set;
    };
    // Replaced and discarded records are united, not added up: r0 and r1 with r2 to r4 give 5, but
    // r0 under both kinds gives 1. With discarded records alone the other sentence is used, and
    // batches without records give no text, whether the kinds are absent or empty.
    const QList<std::pair<SyncNoticeBatch, std::optional<QString>>> cases{
        {{}, std::nullopt},
        {{{SyncNoticeKind::replaced, {}}, {SyncNoticeKind::discarded, {}}}, std::nullopt},
        {{{SyncNoticeKind::replaced, records(0, 2)}, {SyncNoticeKind::discarded, records(2, 3)}},
         QStringLiteral("5 Einträge auf diesem Gerät wurden durch eine neuere Version ersetzt.")},
        {{{SyncNoticeKind::replaced, records(0, 1)}, {SyncNoticeKind::discarded, records(0, 1)}},
         QStringLiteral("1 Eintrag auf diesem Gerät wurde durch eine neuere Version ersetzt.")},
        {{{SyncNoticeKind::discarded, records(0, 1)}},
         QStringLiteral("1 Änderung verworfen: Der zugehörige Eintrag wurde auf einem anderen Gerät gelöscht.")},
        {{{SyncNoticeKind::discarded, records(0, 3)}},
         QStringLiteral("3 Änderungen verworfen: Die zugehörigen Einträge wurden auf einem anderen Gerät gelöscht.")},
    };
    for (const auto& [batch, text] : cases) {
        EXPECT_EQ(importNotice(batch), text);
    }
}

TEST_F(DbSyncImportTest, TheAcknowledgedConflictOnlyGrows)
{
    DbSyncConflictAck ack(db());
    EXPECT_EQ(test::waitFor(ack.acknowledged()), 0);
    // The smaller number comes second on purpose: acknowledging 5 after 9 must not lower the
    // stored value.
    for (const int64_t sequence : {9, 5}) {
        inImport([&](SyncImportScope& scope) -> QCoro::Task<void> { co_await ack.acknowledge(scope, sequence); });
    }
    EXPECT_EQ(test::waitFor(ack.acknowledged()), 9);
}

TEST_F(DbSyncImportTest, AFailingImportLeavesNothingOfItsPageAndCaptureOn)
{
    auto store = std::make_shared<DbSyncStore>(db());
    std::shared_ptr<DbSyncNotices> kept = notices;
    DbSyncWriteScope scope(db());
    const RowsByTable page{{QStringLiteral("app_settings"), {setting("enc:1")}}};
    const QList<RecordRef> replaced{kG1};
    // The step writes through two different stores before it throws, so the rollback has to undo
    // both the rows and the notice.
    auto apply = [&](SyncImportScope& import) -> QCoro::Task<void> {
        co_await store->upsertRows(import, page);
        co_await kept->remember(import, SyncNoticeKind::replaced, replaced);
        throw StateError(QStringLiteral("Seite kaputt"));
    };
    EXPECT_THROW(test::waitFor(scope.runImport(apply, {})), StateError);
    // A failing preparation never reaches the step.
    bool applied = false;
    auto note = [&](SyncImportScope&) -> QCoro::Task<void> {
        applied = true;
        co_return;
    };
    // The co_return behind the throw is never reached, but it makes the lambda a coroutine.
    // Without it the exception would leave the call itself instead of travelling through the
    // returned task.
    auto failing = []() -> QCoro::Task<void> {
        throw StateError(QStringLiteral("Entschlüsselung fehlgeschlagen"));
        co_return;
    };
    EXPECT_THROW(test::waitFor(scope.runImport(note, failing)), StateError);
    EXPECT_FALSE(applied);

    // Neither failed run may leave a trace: no pulled row, no notice, no captured change, and
    // is_syncing back at 0, the state in which the write below is captured.
    EXPECT_EQ(integer(QStringLiteral("SELECT COUNT(*) FROM app_settings")), 0);
    EXPECT_EQ(integer(QStringLiteral("SELECT COUNT(*) FROM sync_pending_notices")), 0);
    EXPECT_EQ(integer(QStringLiteral("SELECT COUNT(*) FROM sync_mutations_log")), 0);
    EXPECT_EQ(integer(QStringLiteral("SELECT is_syncing FROM sync_context")), 0);

    // Capture is on again: a local write goes to the outbox.
    test::waitFor(db()->run(upsertOf(QStringLiteral("app_settings"), setting("enc:2"))));
    EXPECT_EQ(integer(QStringLiteral("SELECT COUNT(*) FROM sync_mutations_log")), 1);
}

TEST_F(DbSyncImportTest, ALocalWriteIssuedDuringThePreparationLandsAfterTheImport)
{
    auto store = std::make_shared<DbSyncStore>(db());
    DbSyncWriteScope scope(db());
    const std::shared_ptr<AppDatabase> database = db();
    const RowsByTable page{{QStringLiteral("app_settings"), {setting("enc:pulled")}}};
    const SqlStatement localEdit = upsertOf(QStringLiteral("app_settings"), setting("enc:local"));
    // The task is kept outside the preparation, because it is started there but can only be
    // awaited once the import is through.
    std::optional<QCoro::Task<StatementResult>> local;
    auto prepare = [&]() -> QCoro::Task<void> {
        // The teacher's edit arrives while the page is being decrypted.
        local.emplace(database->transaction([&](DbScope& write) { return write.run(localEdit); }));
        // The preparation returns without awaiting the edit. Waiting for it here would put the
        // edit before the import and defeat the test.
        co_return;
    };
    auto apply = [&](SyncImportScope& import) -> QCoro::Task<void> { co_await store->upsertRows(import, page); };
    test::waitFor(scope.runImport(apply, prepare));
    // The preparation has to have run, since the next line takes the task out of the optional.
    ASSERT_TRUE(local.has_value());
    test::waitFor(std::move(*local));

    // The local value remains because it was written last. Its captured operation is UPDATE, which
    // shows that the pulled row already existed; an edit ahead of the import would have been an
    // INSERT.
    EXPECT_EQ(texts(QStringLiteral("SELECT value FROM app_settings")), QStringList{QStringLiteral("enc:local")});
    // Only the local edit was captured.
    EXPECT_EQ(texts(QStringLiteral("SELECT operation_type FROM sync_mutations_log")),
              QStringList{QStringLiteral("UPDATE")});
}

}  // namespace
