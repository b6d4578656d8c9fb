/*
 * Connects streams to query watches: listening wraps the listener's StreamSink in a sink, which
 * startWatch hands to a new QueryWatch, returning the clean-up that stops it. Rows then pass from
 * the watch through RowsWatchSink unchanged.
 */
#include "app/core/database/watch/watch_guard.h"

#include "app/core/database/watch/query_watch.h"

#include <QPointer>

namespace sorvantik {

namespace {

// The rows of each run as the worker read them.
class RowsWatchSink final : public WatchSink
{
public:
    explicit RowsWatchSink(StreamSink<SqlRows> sink)
        : m_sink(std::move(sink))
    {
    }
    void add(StatementResult& result, RowReader*) override { m_sink.add(result.rows); }
    void addError(std::exception_ptr error) override { m_sink.addError(std::move(error)); }
    void close() override { m_sink.close(); }

private:
    StreamSink<SqlRows> m_sink;
};

}  // namespace

Stream<SqlRows> watchRowsGuarded(AppDatabase& database, QString sql, QList<SqlValue> args)
{
    // The stream may be listened to after the database is gone; the guarded pointer then reads
    // null and startWatch reports that.
    QPointer<AppDatabase> guarded(&database);
    const SqlStatement select(StatementKind::select, std::move(sql), std::move(args));
    return Stream<SqlRows>::create([guarded, select](StreamSink<SqlRows> sink) {
        return detail::startWatch(guarded.data(), select, std::make_unique<RowsWatchSink>(sink));
    });
}

namespace detail {

std::function<void()> startWatch(AppDatabase* database, const SqlStatement& select, std::unique_ptr<WatchSink> sink)
{
    if (database == nullptr) {
        sink->addError(std::make_exception_ptr(StateError(QStringLiteral("Die Datenbank ist geschlossen."))));
        sink->close();
        return {};
    }
    auto watch = std::make_shared<QueryWatch>(*database, select, std::move(sink));
    watch->start();
    // The clean-up shares ownership of the watch, and stop only sets a flag: a run on its way
    // finishes undelivered.
    return [watch] { watch->stop(); };
}

void throwRowCount(qsizetype count)
{
    throw StateError(QStringLiteral("Die Abfrage lieferte %1 Zeilen statt genau einer.").arg(count));
}

}  // namespace detail

}  // namespace sorvantik
