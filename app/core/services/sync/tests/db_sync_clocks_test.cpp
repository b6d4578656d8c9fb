/*
 * Runs the field clock store against the fixture's SQLite database. Writes go through an import
 * scope that the fixture opens, while reads are awaited directly on the store, and raw SQL checks
 * or prepares columns the store's own reads don't expose. One table row holds either a live
 * record's clocks as a JSON map or a deletion, which is kept as a single clock under "*" together
 * with the time it was seen. The tests follow a row through these states and then cover paging,
 * text round trips and unreadable stored maps.
 */
#include "app/core/services/sync/database/db_sync_clocks.h"
#include "app/core/services/sync/tests/sync_adapter_fixture.h"
#include "packages/core/app_error.h"

#include <gtest/gtest.h>

using namespace sorvantik;

namespace {

// Both stamps have the same layout and differ only in the month, so comparing them as text also
// orders them by time: kOld comes before kNew.
const QString kOld = QStringLiteral("2025-01-01T00:00:00.000000Z_0000_a");
const QString kNew = QStringLiteral("2025-02-01T00:00:00.000000Z_0000_a");
const RecordRef kRecord{QStringLiteral("g1"), QStringLiteral("grades")};

class DbSyncClocksTest : public test::SyncAdapterTest
{
protected:
    void SetUp() override
    {
        SyncAdapterTest::SetUp();
        clocks = std::make_shared<DbSyncClocks>(db());
    }

    // The coroutine captures the arguments by reference, so the import has to be finished before
    // this method returns.
    void seen(std::map<RecordRef, QString> deletions, qint64 atUs)
    {
        std::shared_ptr<DbSyncClocks> store = clocks;
        inImport([&](SyncImportScope& scope) -> QCoro::Task<void> {
            co_await store->recordSeenDeletions(scope, deletions, Instant::fromEpochMicros(atUs));
        });
    }
    void replace(std::map<RecordRef, FieldClockMap> maps)
    {
        std::shared_ptr<DbSyncClocks> store = clocks;
        inImport([&](SyncImportScope& scope) -> QCoro::Task<void> { co_await store->replace(scope, maps); });
    }

    std::shared_ptr<DbSyncClocks> clocks;
};

TEST_F(DbSyncClocksTest, ASeenDeletionKeepsTheNewerClockAndTheLaterSeenTime)
{
    // Each case starts from kOld seen at 100 and applies one more deletion of the same record.
    // Clock and seen time are expected to take their maximum independently of each other.
    struct Case
    {
        const char* name;
        QString clock;
        qint64 seenUs;
        QString expectedClock;
        qint64 expectedSeenUs;
        bool written;
    };
    const QList<Case> cases{
        {"the same deletion again writes nothing", kOld, 100, kOld, 100, false},
        {"an older clock seen later moves only the time", QStringLiteral("2024-12-01T00:00:00.000000Z_0000_a"), 200,
         kOld, 200, true},
        {"a newer clock seen earlier keeps the later time", kNew, 50, kNew, 100, true},
        {"an unreadable clock loses to the stored one", QStringLiteral("kaputt"), 300, kOld, 300, true},
    };
    // The trigger borrows conflict_ack_seq as a write counter. SQLite fires it for an UPDATE even
    // when the values stay the same, so an unchanged counter shows that the row was not updated at
    // all, which a look at its contents could not tell.
    test::waitFor(
        db()->execute(QStringLiteral("CREATE TEMP TRIGGER count_clock_writes AFTER UPDATE ON sync_field_clocks BEGIN "
                                     "UPDATE sync_hlc SET conflict_ack_seq = conflict_ack_seq + 1 WHERE id = 1; END")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With the row gone, the first deletion of each case is a plain insert, which doesn't fire
        // the update trigger.
        test::waitFor(db()->remove(QStringLiteral("DELETE FROM sync_field_clocks")));
        seen({{kRecord, kOld}}, 100);
        // The counter runs on across the cases, so only its difference around the second deletion
        // counts.
        const qint64 before = integer(QStringLiteral("SELECT conflict_ack_seq FROM sync_hlc"));
        seen({{kRecord, c.clock}}, c.seenUs);
        const bool written = integer(QStringLiteral("SELECT conflict_ack_seq FROM sync_hlc")) != before;
        EXPECT_EQ(written, c.written);
        EXPECT_EQ(integer(QStringLiteral("SELECT seen_deletion_us FROM sync_field_clocks WHERE record_id = 'g1'")),
                  c.expectedSeenUs);
        // A deletion reads back as a clock map with the single key "*". For kNew seen at 50 that
        // is kNew here, while the seen time above stays 100.
        const ClocksById read = test::waitFor(clocks->clocksFor(nullptr, kRecord.table, {kRecord.id}));
        EXPECT_EQ(read, (ClocksById{{kRecord.id, {{QStringLiteral("*"), c.expectedClock}}}}));
    }
}

TEST_F(DbSyncClocksTest, ReplacingTheClocksOfADeletedRecordMakesItLiveAgainAndForgettingSparesLiveRows)
{
    // Both records start as deletions seen at 1000. Only g1 is then given field clocks, so the
    // later cut-off at 2000 covers the time of both but may remove only g2.
    seen({{kRecord, kOld}, {RecordRef{QStringLiteral("g2"), QStringLiteral("grades")}, kOld}}, 1'000);
    replace({{kRecord, {{QStringLiteral("encrypted_value"), kNew}}}});
    EXPECT_EQ(integer(QStringLiteral("SELECT seen_deletion_us IS NULL FROM sync_field_clocks WHERE record_id = 'g1'")),
              1);

    std::shared_ptr<DbSyncClocks> store = clocks;
    inImport([&](SyncImportScope& scope) -> QCoro::Task<void> {
        co_await store->forgetSeenDeletions(scope, Instant::fromEpochMicros(2'000));
    });
    // A forgotten record is missing from the result altogether; it does not come back with an
    // empty map.
    EXPECT_EQ(test::waitFor(clocks->clocksFor(nullptr, QStringLiteral("grades"), {"g1", "g2"})),
              (ClocksById{{QStringLiteral("g1"), {{QStringLiteral("encrypted_value"), kNew}}}}));

    const std::map<QString, QList<QString>> gone{{QStringLiteral("grades"), {QStringLiteral("g1")}}};
    inImport([&](SyncImportScope& scope) -> QCoro::Task<void> { co_await store->clear(scope, gone); });
    // Clearing named only g1, so a count of zero also shows that forgetting had deleted the row of
    // g2 and not merely hidden it.
    EXPECT_EQ(integer(QStringLiteral("SELECT COUNT(*) FROM sync_field_clocks")), 0);
}

TEST_F(DbSyncClocksTest, ATableIsReadInPagesOf500InIdOrder)
{
    std::map<RecordRef, FieldClockMap> maps;
    // Padding to four digits makes text order equal number order, from s0000 to s1199. Without it
    // s10 would sort before s2 and the last id would not be s1199.
    for (int i = 0; i < 1'200; ++i) {
        maps[RecordRef{QStringLiteral("s%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("students")}] = {
            {QStringLiteral("seat"), kOld}};
    }
    // A row of another table must not slip into the pages of students; it would turn the sizes
    // into 500, 500 and 201.
    maps[RecordRef{QStringLiteral("a0"), QStringLiteral("grades")}] = {{QStringLiteral("date"), kOld}};
    replace(maps);

    QList<qsizetype> sizes;
    std::optional<QString> after;
    QString last;
    // The last id of a page is the cursor for the next one. The 1200 rows take four reads: 500,
    // 500, 200 and an empty page that ends the loop.
    for (;;) {
        const ClocksById page = test::waitFor(clocks->page(QStringLiteral("students"), after));
        if (page.empty()) {
            break;
        }
        sizes.append(qsizetype(page.size()));
        // The cursor is exclusive: a page has to begin after the last id already read, otherwise
        // that row would come twice.
        EXPECT_GT(page.begin()->first, last);
        last = page.rbegin()->first;
        after = last;
    }
    EXPECT_EQ(sizes, (QList<qsizetype>{500, 500, 200}));
    EXPECT_EQ(last, QStringLiteral("s1199"));
}

TEST_F(DbSyncClocksTest, ClockMapsOfAnyTextAreStoredAsJsonAndReadBack)
{
    // The empty map must come back as an entry with no fields, not as a missing record. The last
    // map holds what JSON has to escape (quote, backslash, line break, tab, control character) as
    // well as text outside ASCII.
    const QList<FieldClockMap> maps{
        {},
        {{QStringLiteral("date"), kOld}, {QStringLiteral("encrypted_value"), kNew}},
        {{QStringLiteral("a\"b\\c"), QStringLiteral("zeile\nzwei\tdrei\u0001")},
         {QStringLiteral("Größe"), QStringLiteral("\u00e9\U0001F600")}},
    };
    for (const FieldClockMap& map : maps) {
        replace({{kRecord, map}});
        // SQLite's own parser judges the text, so a writer and reader that merely agree with each
        // other would not be enough.
        EXPECT_EQ(integer(QStringLiteral("SELECT json_valid(clocks_json) FROM sync_field_clocks")), 1);
        EXPECT_EQ(test::waitFor(clocks->clocksFor(nullptr, QStringLiteral("grades"), {QStringLiteral("g1")})),
                  (ClocksById{{QStringLiteral("g1"), map}}));
    }
    // Stored by another writer: white space, escapes and a repeated column still read as JSON.
    const QList<std::pair<const char*, FieldClockMap>> written{
        {R"( { "a" : "x" } )", {{QStringLiteral("a"), QStringLiteral("x")}}},
        {"{\"a\":\"\\u0078\\\"\",\"b\":\"y\"}",
         {{QStringLiteral("a"), QStringLiteral("x\"")}, {QStringLiteral("b"), QStringLiteral("y")}}},
        {R"({"a":"x","a":"y"})", {{QStringLiteral("a"), QStringLiteral("y")}}},
    };
    for (const auto& [stored, map] : written) {
        test::waitFor(
            db()->execute(QStringLiteral("UPDATE sync_field_clocks SET clocks_json = ?"), QString::fromUtf8(stored)));
        EXPECT_EQ(test::waitFor(clocks->clocksFor(nullptr, QStringLiteral("grades"), {QStringLiteral("g1")})),
                  (ClocksById{{QStringLiteral("g1"), map}}))
            << stored;
    }
}

TEST_F(DbSyncClocksTest, AStoredClockMapThatIsNoObjectOfTextsFailsTheRead)
{
    // The first two texts are valid JSON of the wrong shape, an array and a number as clock. The
    // others are not JSON, among them complete objects followed by further characters, so a reader
    // may not stop at the first closing brace.
    for (const char* stored : {R"(["a"])", R"({"a":1})", "kein json", R"({"a":"x")", R"({"a":"x"}x)", "{}}"}) {
        test::waitFor(db()->execute(QStringLiteral("INSERT OR REPLACE INTO sync_field_clocks (table_name, record_id, "
                                                   "clocks_json) VALUES ('grades', 'g1', ?)"),
                                    QString::fromLatin1(stored)));
        // The read has to throw; an empty result would look like a record without clocks.
        EXPECT_THROW(test::waitFor(clocks->clocksFor(nullptr, QStringLiteral("grades"), {QStringLiteral("g1")})),
                     FormatException)
            << stored;
    }
}

}  // namespace
