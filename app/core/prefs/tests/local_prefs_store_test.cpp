#include "app/core/database/database_sealed_exception.h"
#include "app/core/database/tests/database_fixture.h"
#include "app/core/prefs/local_prefs_store.h"

#include <QCoroTimer>

#include <functional>

using namespace sorvantik;
using namespace std::chrono_literals;

namespace {

class LocalPrefsStoreTest : public test::DatabaseTest
{
protected:
    LocalPrefsStore storeOver(AppDatabase& db)
    {
        // The fixture owns the database; the store only borrows it here.
        return LocalPrefsStore(std::shared_ptr<AppDatabase>(&db, [](AppDatabase*) {}));
    }

    qint64 count(AppDatabase& db, const QString& sql)
    {
        return test::waitFor(db.select(sql)).first().integer(QStringLiteral("n"));
    }
};

// Runs the event loop until `done` holds or the limit has passed; a quiet wait (no condition) gives
// an emission that should not happen the time to show up.
void settle(const std::function<bool()>& done = [] { return false; }, std::chrono::milliseconds limit = 150ms)
{
    test::waitFor([&]() -> QCoro::Task<void> {
        for (auto waited = 0ms; !done() && waited < limit; waited += 10ms) {
            auto pause = QCoro::sleepFor(10ms);
            co_await std::move(pause);
        }
    }());
}

}  // namespace

TEST_F(LocalPrefsStoreTest, SetReplacesGetReadsAndRemoveDeletes)
{
    AppDatabase& db = mainDatabase();
    LocalPrefsStore store = storeOver(db);
    const QString key = QStringLiteral("rollover_ack_label");

    EXPECT_EQ(test::waitFor(store.get(key)), std::nullopt);
    test::waitFor(store.remove(key));  // no row: no error

    test::waitFor(store.set(key, QStringLiteral("2025/26")));
    EXPECT_EQ(test::waitFor(store.get(key)), QStringLiteral("2025/26"));
    test::waitFor(store.set(key, QStringLiteral("2026/27")));
    EXPECT_EQ(test::waitFor(store.get(key)), QStringLiteral("2026/27"));
    EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) AS n FROM local_prefs")), 1);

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
    const Subscription sub = store.watch(QStringLiteral("active_school_year"))
                                 .listen([&](const std::optional<QString>& value) {
                                     heard.append(value.value_or(QStringLiteral("<none>")));
                                 },
                                         [&](std::exception_ptr) { heard.append(QStringLiteral("<error>")); });
    settle([&] { return heard.size() == 1; }, 3s);
    EXPECT_EQ(heard, QStringList{"<none>"});

    test::waitFor(store.set(QStringLiteral("active_school_year"), QStringLiteral("a")));
    settle([&] { return heard.size() == 2; }, 3s);
    // Another key, and the same value again, change nothing this key's listeners see.
    test::waitFor(store.set(QStringLiteral("rollover_ack_label"), QStringLiteral("2025/26")));
    test::waitFor(store.set(QStringLiteral("active_school_year"), QStringLiteral("a")));
    settle();
    EXPECT_EQ(heard, (QStringList{"<none>", "a"}));

    test::waitFor(store.set(QStringLiteral("active_school_year"), QStringLiteral("b")));
    settle([&] { return heard.size() == 3; }, 3s);
    test::waitFor(store.remove(QStringLiteral("active_school_year")));
    settle([&] { return heard.size() == 4; }, 3s);
    EXPECT_EQ(heard, (QStringList{"<none>", "a", "b", "<none>"}));

    // A listener that comes later hears the current value first.
    QStringList late;
    test::waitFor(store.set(QStringLiteral("active_school_year"), QStringLiteral("c")));
    const Subscription lateSub = store.watch(QStringLiteral("active_school_year"))
                                     .listen([&](const std::optional<QString>& value) {
                                         late.append(value.value_or(QStringLiteral("<none>")));
                                     });
    settle([&] { return late.size() == 1; }, 3s);
    EXPECT_EQ(late, QStringList{"c"});
}

TEST_F(LocalPrefsStoreTest, WritesAreNeverCapturedAndPassTheReadonlyModeButNotTheSeal)
{
    AppDatabase& db = mainDatabase();
    LocalPrefsStore store = storeOver(db);
    test::waitFor(db.setReadonly(true));
    ASSERT_TRUE(test::waitFor(db.isReadonly()));

    test::waitFor(store.set(QStringLiteral("retention_snooze_until"), QStringLiteral("2026-03-01")));
    test::waitFor(store.set(QStringLiteral("retention_snooze_until"), QStringLiteral("2026-03-15")));
    test::waitFor(store.remove(QStringLiteral("retention_snooze_until")));
    EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) AS n FROM sync_mutations_log")), 0);

    AppDatabase& sealed = mainDatabase(false);
    LocalPrefsStore sealedStore = storeOver(sealed);
    EXPECT_THROW(test::waitFor(sealedStore.set(QStringLiteral("rollover_ack_label"), QStringLiteral("x"))),
                 DatabaseSealedException);
    EXPECT_EQ(test::waitFor(sealedStore.get(QStringLiteral("rollover_ack_label"))), std::nullopt);
}
