/*
 * Runs the import debt store against the fixture's database. A debt names a record and the cause
 * it is owed for, either missing parents or a value that can't be represented, and is booked
 * together with a build text. The same store keeps counts per event and table, which add up until
 * they are reported as delivered. Recording, settling and counting happen inside an import scope,
 * whereas reading and confirming delivery happen outside one.
 */
#include "app/core/services/sync/database/db_sync_debts.h"
#include "app/core/services/sync/tests/sync_adapter_fixture.h"

#include <gtest/gtest.h>

using namespace sorvantik;

namespace {

const QString kBuild = QStringLiteral("build-7");

// The two parents are the same for every id, so debts built here differ only in their record.
ImportDebt missingParents(const QString& id)
{
    return ImportDebt{{id, QStringLiteral("grades")},
                      ParentsMissing{{{QStringLiteral("s1"), QStringLiteral("students")},
                                      {QStringLiteral("c1"), QStringLiteral("school_classes")}}}};
}

ImportDebt unstorable(const QString& id, Unrepresentable kind, const QString& table = QStringLiteral("grades"))
{
    return ImportDebt{{id, table}, NotRepresentable{kind}};
}

class DbSyncDebtsTest : public test::SyncAdapterTest
{
protected:
    void SetUp() override
    {
        SyncAdapterTest::SetUp();
        debts = std::make_shared<DbSyncDebts>(db());
    }

    // The coroutine fills the local result by reference, which is why it is returned only after
    // the import has run.
    QList<ImportDebt> record(QList<ImportDebt> list, QString build = kBuild)
    {
        QList<ImportDebt> arisen;
        std::shared_ptr<DbSyncDebts> store = debts;
        inImport(
            [&](SyncImportScope& scope) -> QCoro::Task<void> { arisen = co_await store->record(scope, list, build); });
        return arisen;
    }
    void count(DeviceCounts counts)
    {
        std::shared_ptr<DbSyncDebts> store = debts;
        inImport([&](SyncImportScope& scope) -> QCoro::Task<void> { co_await store->count(scope, counts); });
    }

    std::shared_ptr<DbSyncDebts> debts;
};

TEST_F(DbSyncDebtsTest, RecordingReplacesAnOwedRecordsDebtAndReturnsOnlyTheNewOnes)
{
    EXPECT_EQ(record({}), QList<ImportDebt>{});
    const ImportDebt b = missingParents(QStringLiteral("g2"));
    // The debt is booked under another build first, so that the next recording has to replace the
    // build as well as the cause.
    EXPECT_EQ(record({b}, QStringLiteral("old")), QList<ImportDebt>{b});

    const ImportDebt a = unstorable(QStringLiteral("g1"), Unrepresentable::notNull);
    const ImportDebt bAgain = unstorable(QStringLiteral("g2"), Unrepresentable::foreignKey);
    // g2 was already owed, so it is not reported as new although its cause changes from missing
    // parents to a foreign key.
    EXPECT_EQ(record({a, bAgain}), QList<ImportDebt>{a});
    EXPECT_EQ(test::waitFor(debts->all(nullptr)), (QList<BookedDebt>{{a, kBuild}, {bAgain, kBuild}}));
    // The parents column must be emptied when the cause changes, or the row would carry data of
    // both causes.
    EXPECT_EQ(integer(QStringLiteral("SELECT COUNT(*) FROM sync_import_debts WHERE missing_parents IS NOT NULL")), 0);

    // The way back is checked too: the parents are stored again and the build returns to the old
    // one.
    record({b}, QStringLiteral("old"));
    const QList<BookedDebt> all = test::waitFor(debts->all(nullptr));
    EXPECT_EQ(all.last(), (BookedDebt{b, QStringLiteral("old")}));
}

TEST_F(DbSyncDebtsTest, EveryKindAndEventIsStorableAndReadsBack)
{
    // The CHECK lists of both tables take their texts from the types; every value must pass them.
    QList<ImportDebt> list;
    // The loop casts numbers to the enum, so it covers every kind only while the values run
    // without gaps from 0 and constraint is the last. Odd kinds go to grades, even ones to
    // students.
    for (int kind = 0; kind <= int(Unrepresentable::constraint); ++kind) {
        list.append(unstorable(QStringLiteral("g%1").arg(kind), Unrepresentable(kind),
                               kind % 2 ? QStringLiteral("grades") : QStringLiteral("students")));
    }
    // The id has to differ from those of the loop: a kind with the number 9 would also be booked
    // as g9 in grades and become the same record.
    list.append(missingParents(QStringLiteral("g9")));
    record(list);
    QList<ImportDebt> read;
    for (const BookedDebt& booked : test::waitFor(debts->all(nullptr))) {
        read.append(booked.debt);
    }
    // The store returns debts in record order, not in the order they were recorded, so the
    // expected list is sorted the same way.
    std::sort(list.begin(), list.end(), [](const ImportDebt& x, const ImportDebt& y) { return x.record < y.record; });
    EXPECT_EQ(read, list);

    // Expected are the distinct pairs of table and kind. The debt with missing parents has no kind
    // and adds none.
    UnrepresentablePairs expected;
    for (const ImportDebt& debt : list) {
        if (const auto* cause = std::get_if<NotRepresentable>(&debt.cause)) {
            expected.emplace(debt.record.table, cause->kind);
        }
    }
    EXPECT_EQ(test::waitFor(debts->unrepresentableIn(nullptr, kBuild)), expected);
    EXPECT_EQ(test::waitFor(debts->unrepresentableIn(nullptr, QStringLiteral("other"))), UnrepresentablePairs{});

    DeviceCounts counts;
    // Each event gets a different count, so two events mixed up in storage would show. As with the
    // kinds, rebuildDropped has to remain the last value for the loop to reach all events.
    for (int event = 0; event <= int(DeviceCounterEvent::rebuildDropped); ++event) {
        counts[{DeviceCounterEvent(event), QStringLiteral("grades")}] = event + 1;
    }
    count(counts);
    EXPECT_EQ(test::waitFor(debts->pendingCounts(128)), counts);
}

TEST_F(DbSyncDebtsTest, SettlingCountsTheRemovedDebtsPerTable)
{
    record({missingParents(QStringLiteral("g1")),
            unstorable(QStringLiteral("s1"), Unrepresentable::check, QStringLiteral("students"))});
    std::map<QString, int64_t> removed;
    std::shared_ptr<DbSyncDebts> store = debts;
    // g5 and s9 are not owed. Only g1 is removed, so grades counts 1 and students does not appear
    // at all instead of appearing with 0.
    const std::map<QString, QList<QString>> ids{
        {QStringLiteral("grades"), {QStringLiteral("g1"), QStringLiteral("g5")}},
        {QStringLiteral("students"), {QStringLiteral("s9")}}};
    inImport([&](SyncImportScope& scope) -> QCoro::Task<void> { removed = co_await store->settle(scope, ids); });
    EXPECT_EQ(removed, (std::map<QString, int64_t>{{QStringLiteral("grades"), 1}}));
    EXPECT_EQ(texts(QStringLiteral("SELECT record_id FROM sync_import_debts")), QStringList{QStringLiteral("s1")});
}

TEST_F(DbSyncDebtsTest, DeliveredCountsLeaveWhatAroseMeanwhile)
{
    const auto key = [](const char* table) {
        return std::pair{DeviceCounterEvent::settledImported, QString::fromLatin1(table)};
    };
    count({{key("at5"), 3}, {key("at7"), 7}});
    // A second count for the same key is added to the stored one: 3 + 2 = 5.
    count({{key("at5"), 2}});
    EXPECT_EQ(test::waitFor(debts->pendingCounts(128)), (DeviceCounts{{key("at5"), 5}, {key("at7"), 7}}));

    // Delivery subtracts what was sent. at5 falls from 5 to 0 and disappears, at7 keeps 7 - 5 = 2,
    // and a key without a row creates none.
    test::waitFor(debts->countsDelivered({{key("at5"), 5}, {key("at7"), 5}, {key("gone"), 5}}));
    test::waitFor(debts->countsDelivered({}));
    EXPECT_EQ(test::waitFor(debts->pendingCounts(128)), (DeviceCounts{{key("at7"), 2}}));
}

TEST_F(DbSyncDebtsTest, PendingCountsComeInEventAndTableOrderUpToTheLimit)
{
    DeviceCounts counts;
    // Even numbers go to one event and odd ones to the other, 100 tables each, so the limit of 128
    // cuts through the second event.
    for (int i = 0; i < 200; ++i) {
        counts[{i % 2 ? DeviceCounterEvent::settledTombstone : DeviceCounterEvent::aroseParentsMissing,
                QStringLiteral("t%1").arg(i, 3, 10, QLatin1Char('0'))}] = 1;
    }
    count(counts);
    const DeviceCounts first = test::waitFor(debts->pendingCounts(128));
    ASSERT_EQ(first.size(), std::size_t(128));
    // "import_debt_parents_missing" sorts before "import_debt_tombstone": all 100 of it, then 28.
    EXPECT_EQ(
        std::count_if(first.begin(), first.end(),
                      [](const auto& entry) { return entry.first.first == DeviceCounterEvent::aroseParentsMissing; }),
        100);
    // The 28 tables of the second event are the odd ones from t001 on, and the last of them is 2 *
    // 27 + 1 = 55.
    EXPECT_EQ(first.rbegin()->first.second, QStringLiteral("t055"));

    test::waitFor(debts->countsDelivered(first));
    // Delivered in full, the first 128 rows are gone and the next read continues with the
    // remaining 200 - 128 = 72.
    EXPECT_EQ(test::waitFor(debts->pendingCounts(128)).size(), std::size_t(72));
}

TEST_F(DbSyncDebtsTest, UnknownStoredTextsFailTheRead)
{
    // The CHECK constraints would refuse the unknown texts, so they are suspended to get such rows
    // into the tables.
    test::waitFor(db()->execute(QStringLiteral("PRAGMA ignore_check_constraints = ON")));
    test::waitFor(db()->execute(QStringLiteral("INSERT INTO sync_debt_counts VALUES ('vanished', 'grades', 1)")));
    EXPECT_THROW(test::waitFor(debts->pendingCounts(128)), StateError);
    test::waitFor(db()->execute(QStringLiteral(
        "INSERT INTO sync_import_debts VALUES ('grades', 'g1', 'unrepresentable', 'strange', NULL, 'b')")));
    EXPECT_THROW(test::waitFor(debts->all(nullptr)), FormatException);
    test::waitFor(db()->execute(QStringLiteral("PRAGMA ignore_check_constraints = OFF")));
}

}  // namespace
