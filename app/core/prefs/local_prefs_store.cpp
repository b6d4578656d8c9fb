/*
 * Keeps single text values in the `local_prefs` table, addressed by key. Reading, deleting and
 * watching share one WHERE condition with the key bound to its placeholder, while writing goes
 * through an upsert and so replaces a row that is already there. A watch sends the results of its
 * guarded query through a filter that holds back repeats before a listener sees them.
 */
#include "app/core/prefs/local_prefs_store.h"

#include "app/core/database/app_database.h"
#include "app/core/database/tables/local_prefs_table.h"
#include "app/core/database/tables/table_writes.h"
#include "app/core/database/upsert.h"
#include "app/core/database/watch/watch_guard.h"

namespace sorvantik {

namespace {

const QString keyMatches = QStringLiteral("\"key\" = ?");

// Passes a value on only when it differs from the one passed before: the watched query re-runs
// on every write to the table, also when another key changed.
Stream<std::optional<QString>> changesOnly(Stream<std::optional<QString>> source)
{
    using Value = std::optional<QString>;
    return Stream<Value>::create([source](StreamSink<Value> sink) -> std::function<void()> {
        // Two levels of optional: the outer one is empty until a value was passed on, the inner
        // one is empty when the key has no row. So a first result of nullopt still goes out, and a
        // second nullopt in a row is held back.
        auto last = std::make_shared<std::optional<Value>>();
        auto subscription = std::make_shared<Subscription>(source.listen(
            [sink, last](const Value& value) {
                if (*last && **last == value) {
                    return;
                }
                *last = value;
                sink.add(value);
            },
            [sink, last](std::exception_ptr error) {
                // After an error the next value is news again.
                last->reset();
                sink.addError(std::move(error));
            },
            [sink] { sink.close(); }));
        // The returned function holds a share of the subscription, which keeps it alive until it
        // is cancelled here.
        return [subscription] { subscription->cancel(); };
    });
}

}  // namespace

LocalPrefsStore::LocalPrefsStore(std::shared_ptr<AppDatabase> database)
    : m_database(std::move(database))
{
}

QCoro::Task<std::optional<QString>> LocalPrefsStore::get(const QString& key)
{
    auto query = selectRows<db::LocalPrefsTable>(*m_database, keyMatches, {key});
    const QList<db::LocalPref> rows = co_await std::move(query);
    std::optional<QString> value;
    // No row gives nullopt, which stays distinct from a stored empty text.
    if (!rows.isEmpty()) {
        value = rows.first().value;
    }
    co_return value;
}

QCoro::Task<void> LocalPrefsStore::set(const QString& key, const QString& value)
{
    auto upsert = upsertRow<db::LocalPrefsTable>(*m_database, db::LocalPref{key, value});
    co_await std::move(upsert);
}

QCoro::Task<void> LocalPrefsStore::remove(const QString& key)
{
    auto deletion = m_database->remove(QStringLiteral("DELETE FROM \"local_prefs\" WHERE ") + keyMatches, key);
    co_await std::move(deletion);
}

Stream<std::optional<QString>> LocalPrefsStore::watch(const QString& key)
{
    return changesOnly(watchSingleOrNullGuarded<QString>(
        *m_database, QStringLiteral("SELECT * FROM \"local_prefs\" WHERE ") + keyMatches, {key},
        [](const SqlRow& row) { return db::LocalPrefsTable::map(row).value; }));
}

}  // namespace sorvantik
