/*
 * Runs LocalPrefsStore on the fixture's real database. The tests cover the row operations, the
 * emissions of a watch, and how writes behave in read-only mode and under the seal. Watch tests
 * collect what they hear in a list and wait for its length to grow before the next write, so each
 * step's emission is known to have arrived.
 */
#include "app/core/database/database_sealed_exception.h"
#include "app/core/database/tables/local_prefs_table.h"
#include "app/core/database/tests/database_fixture.h"
#include "app/core/prefs/local_prefs_store.h"
#include "tests/support/wait_until.h"

using namespace sorvantik;

namespace {

class LocalPrefsStoreTest : public test::DatabaseTest
{
protected:
    // The deleter does nothing, so the shared pointer does not extend the database's life: the
    // store must not be used after the fixture has let go of it.
    LocalPrefsStore storeOver(AppDatabase& db)
    {
        // The fixture owns the database; the store only borrows it here.
        return LocalPrefsStore(std::shared_ptr<AppDatabase>(&db, [](AppDatabase*) {}));
    }

    // The query has to return a row with its number in a column called `n`.
    qint64 count(AppDatabase& db, const QString& sql)
    {
        return test::waitFor(db.select(sql)).first().integer(QStringLiteral("n"));
    }
};

// Long enough for an emission that should not happen to show up.
void settleQuietly()
{
    // The condition is never true, so the wait lasts its full limit.
    test::waitUntil([] { return false; }, 150);
}

}  // namespace

TEST_F(LocalPrefsStoreTest, SetReplacesGetReadsAndRemoveDeletes)
{
    AppDatabase& db = mainDatabase();
    LocalPrefsStore store = storeOver(db);
    const QString key = QStringLiteral("rollover_ack_label");

    // A companion with nothing set lacks both columns, and both are reported.
    EXPECT_EQ(db::LocalPrefsCompanion().validateIntegrity(true),
              (QList<IntegrityProblem>{{QStringLiteral("key")}, {QStringLiteral("value")}}));
    EXPECT_EQ(test::waitFor(store.get(key)), std::nullopt);
    test::waitFor(store.remove(key));  // no row: no error

    test::waitFor(store.set(key, QStringLiteral("2025/26")));
    EXPECT_EQ(test::waitFor(store.get(key)), QStringLiteral("2025/26"));
    test::waitFor(store.set(key, QStringLiteral("2026/27")));
    EXPECT_EQ(test::waitFor(store.get(key)), QStringLiteral("2026/27"));
    // Two writes of the same key leave one row: the second replaced the first.
    EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) AS n FROM local_prefs")), 1);

    // A second key shows that the removal deletes its own key's row only.
    test::waitFor(store.set(QStringLiteral("retention_snooze_until"), QStringLiteral("2026-03-01")));
    test::waitFor(store.remove(key));
    EXPECT_EQ(test::waitFor(store.get(key)), std::nullopt);
    EXPECT_EQ(test::waitFor(store.get(QStringLiteral("retention_snooze_until"))), QStringLiteral("2026-03-01"));
}

TEST_F(LocalPrefsStoreTest, WatchEmitsTheCurrentValueThenEachChangeOfItsKey)
{
    AppDatabase& db = mainDatabase();
    LocalPrefsStore store = storeOver(db);
    QStringList heard;
    const Subscription sub =
        store.watch(QStringLiteral("active_school_year"))
            .listen(
                [&](const std::optional<QString>& value) { heard.append(value.value_or(QStringLiteral("<none>"))); },
                [&](std::exception_ptr) { heard.append(QStringLiteral("<error>")); });
    test::waitUntil([&] { return heard.size() == 1; });
    EXPECT_EQ(heard, QStringList{"<none>"});

    test::waitFor(store.set(QStringLiteral("active_school_year"), QStringLiteral("a")));
    test::waitUntil([&] { return heard.size() == 2; });
    // Another key, and the same value again, change nothing this key's listeners see.
    test::waitFor(store.set(QStringLiteral("rollover_ack_label"), QStringLiteral("2025/26")));
    // Both writes touch the watched table, but the value for this key is still "a", so the list
    // must stay at two entries.
    test::waitFor(store.set(QStringLiteral("active_school_year"), QStringLiteral("a")));
    settleQuietly();
    EXPECT_EQ(heard, (QStringList{"<none>", "a"}));

    test::waitFor(store.set(QStringLiteral("active_school_year"), QStringLiteral("b")));
    // Without this wait the removal could come before the query runs again, and "b" would be
    // missed.
    test::waitUntil([&] { return heard.size() == 3; });
    test::waitFor(store.remove(QStringLiteral("active_school_year")));
    test::waitUntil([&] { return heard.size() == 4; });
    EXPECT_EQ(heard, (QStringList{"<none>", "a", "b", "<none>"}));

    // A listener that comes later hears the current value first.
    QStringList late;
    test::waitFor(store.set(QStringLiteral("active_school_year"), QStringLiteral("c")));
    const Subscription lateSub =
        store.watch(QStringLiteral("active_school_year")).listen([&](const std::optional<QString>& value) {
            late.append(value.value_or(QStringLiteral("<none>")));
        });
    test::waitUntil([&] { return late.size() == 1; });
    EXPECT_EQ(late, QStringList{"c"});
}

TEST_F(LocalPrefsStoreTest, WritesAreNeverCapturedAndPassTheReadonlyModeButNotTheSeal)
{
    AppDatabase& db = mainDatabase();
    LocalPrefsStore store = storeOver(db);
    test::waitFor(db.setReadonly(true));
    // Without the mode really on, the writes below would prove nothing.
    ASSERT_TRUE(test::waitFor(db.isReadonly()));

    test::waitFor(store.set(QStringLiteral("retention_snooze_until"), QStringLiteral("2026-03-01")));
    test::waitFor(store.set(QStringLiteral("retention_snooze_until"), QStringLiteral("2026-03-15")));
    test::waitFor(store.remove(QStringLiteral("retention_snooze_until")));
    // Two writes and a removal have run by now, and none of them has left an entry in the log.
    EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) AS n FROM sync_mutations_log")), 0);

    AppDatabase& sealed = mainDatabase(false);
    LocalPrefsStore sealedStore = storeOver(sealed);
    EXPECT_THROW(test::waitFor(sealedStore.set(QStringLiteral("rollover_ack_label"), QStringLiteral("x"))),
                 DatabaseSealedException);
    // Reading works under the seal, and finding no value also shows that the refused write stored
    // nothing.
    EXPECT_EQ(test::waitFor(sealedStore.get(QStringLiteral("rollover_ack_label"))), std::nullopt);
}
