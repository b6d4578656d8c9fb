/*
 * Keeps one listener's select up to date by running it again after commits and passing each
 * outcome to a sink. The first run goes from start through openThenRun into runUntilClean; later a
 * commit asks wantsRun, and the watches that answered true go through rerunTogether as one batch.
 * Both paths end in deliver and release. m_running marks a run on its way, m_dirty a change that
 * came meanwhile, and m_stopped silences a run that finishes too late.
 */
#include "app/core/database/watch/query_watch.h"

#include "app/core/database/app_database.h"
#include "app/core/database/connection/db_connection.h"
#include "packages/observability/app_logger.h"

namespace sorvantik {

QueryWatch::QueryWatch(AppDatabase& database, SqlStatement select, std::unique_ptr<WatchSink> sink)
    : m_database(&database)
    , m_select(std::move(select))
    , m_sink(std::move(sink))
{
}

void QueryWatch::start()
{
    m_database->registerWatch(shared_from_this());
    // Runs on by itself; the shared pointer in its frame keeps this watch alive until it is done.
    [](std::shared_ptr<QueryWatch> self) -> QCoro::Task<void> { co_await self->openThenRun(); }(shared_from_this());
}

void QueryWatch::end()
{
    // Set before the close, so a run still on its way finds the flag and delivers nothing to the
    // closed sink.
    m_stopped = true;
    m_sink->close();
}

// Answering true also claims the run: m_running is set here and cleared only by rerunTogether or
// runUntilClean, so a caller that drops the answer would leave later changes merely noted.
bool QueryWatch::wantsRun(const QSet<QString>& tables, const RowChanges& rows)
{
    // Until a run succeeded the tables are unknown: any change may be the one the query needs.
    if (!m_open || m_stopped || (m_readsKnown && !m_reads.intersects(tables))) {
        return false;
    }
    if (m_running) {
        m_dirty = true;
        return false;
    }
    m_running = true;
    m_narrowedTo = narrowingFor(tables, rows);
    return true;
}

std::optional<QList<qint64>> QueryWatch::narrowingFor(const QSet<QString>& tables, const RowChanges& rows) const
{
    const QString table = m_sink->narrowedTable();
    if (table.isEmpty() || !m_readsKnown) {
        return std::nullopt;
    }
    // With a sink following a and a query reading a and b, a commit to a and c may still be
    // narrowed, but one to a and b may not: the write to b can alter results for rows of a that
    // were not written.
    for (const QString& written : tables) {
        if (written != table && m_reads.contains(written)) {
            return std::nullopt;
        }
    }
    const auto found = rows.constFind(table);
    if (found == rows.cend() || found->whole || found->rowids.isEmpty()) {
        return std::nullopt;
    }
    return found->rowids;
}

void QueryWatch::rerunTogether(AppDatabase& database, QList<std::shared_ptr<QueryWatch>> watches)
{
    // Runs on by itself; the shared pointers in its frame keep the watches alive until it is done.
    [](QPointer<AppDatabase> alive, QList<std::shared_ptr<QueryWatch>> due) -> QCoro::Task<void> {
        QList<SqlStatement> selects;
        QList<std::shared_ptr<RowReader>> readers;
        selects.reserve(due.size());
        readers.reserve(due.size());
        for (const auto& watch : due) {
            watch->m_dirty = false;
            // Position i means the same watch in due, selects, readers and outcomes. The narrowing
            // is taken out as it is used, so it cannot reach a later run.
            WatchSink::Run run = watch->m_sink->newRun(watch->m_select, std::exchange(watch->m_narrowedTo, {}));
            selects.append(std::move(run.select));
            readers.append(std::move(run.reader));
        }
        QList<ReadOutcome> outcomes;
        std::exception_ptr failure;
        try {
            if (!alive) {
                throwDatabaseGone();
            }
            auto reading = alive->runReads(std::move(selects), readers);
            outcomes = co_await reading;
        } catch (...) {
            failure = std::current_exception();
        }
        for (qsizetype i = 0; i < due.size(); ++i) {
            const auto& watch = due[i];
            if (!watch->m_stopped) {
                if (failure) {
                    StatementResult none;
                    watch->deliver(none, nullptr, failure);
                } else {
                    watch->deliver(outcomes[i].result, readers[i].get(), outcomes[i].error);
                }
            }
            // After a failure outcomes is empty and must not be indexed. A stopped watch still
            // gets here, as its result was built all the same.
            if (!failure) {
                release(alive, outcomes[i].result, std::move(readers[i]));
            }
            const bool wholeWanted = watch->m_sink->takeWholeRunWanted();
            if (watch->m_dirty) {
                // Rows kept for reuse are current except for those one commit wrote; a second
                // commit has written since, so they are stale.
                watch->m_sink->forgetRows();
            }
            if ((watch->m_dirty || wholeWanted) && !watch->m_stopped) {
                // Changed again while this run was on its way, or its rows did not merge: once more,
                // whole and on its own.
                [](std::shared_ptr<QueryWatch> self) -> QCoro::Task<void> { co_await self->runUntilClean(); }(watch);
            } else {
                watch->m_running = false;
            }
        }
    }(QPointer<AppDatabase>(&database), std::move(watches));
}

void QueryWatch::release(AppDatabase* database, StatementResult& result, std::shared_ptr<RowReader> reader)
{
    if (database == nullptr) {
        return;
    }
    DbConnection& connection = database->connection();
    if (reader) {
        connection.dispose(std::move(reader));
    }
    if (!result.rows.isEmpty()) {
        connection.dispose(std::make_shared<SqlRows>(std::move(result.rows)));
    }
}

// An error returns before m_reads is touched, so the tables of the last good run keep deciding
// what wakes the watch.
void QueryWatch::deliver(StatementResult& result, RowReader* reader, std::exception_ptr error)
{
    if (error) {
        // A failing query does not end the watch; a later change runs it again.
        m_sink->addError(error);
        return;
    }
    m_reads = std::move(result.readTables);
    m_readsKnown = true;
    m_sink->add(result, reader);
}

QCoro::Task<void> QueryWatch::openThenRun()
{
    std::exception_ptr failure;
    try {
        if (m_database) {
            co_await m_database->ensureOpen();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        m_stopped = true;
        // A throwing sink must not keep the close below from being reached, or the stream would
        // not end.
        try {
            m_sink->addError(failure);
        } catch (...) {
            AppLogger::error(QStringLiteral("Fehler einer beobachteten Abfrage nicht zustellbar"), LogArea::db,
                             std::current_exception());
        }
        m_sink->close();
        co_return;
    }
    // wantsRun turns down changes before this point; nothing is lost, since the first run reads
    // the whole select afterwards.
    m_open = true;
    co_await runUntilClean();
}

QCoro::Task<void> QueryWatch::runUntilClean()
{
    m_running = true;
    do {
        m_dirty = false;
        if (m_stopped || !m_database) {
            break;
        }
        // One read job, as for the watches that run together.
        WatchSink::Run run = m_sink->newRun(m_select, std::nullopt);
        std::shared_ptr<RowReader> reader = std::move(run.reader);
        std::exception_ptr error;
        StatementResult result;
        try {
            auto reading = m_database->runReads({run.select}, {reader});
            QList<ReadOutcome> outcomes = co_await reading;
            result = std::move(outcomes.first().result);
            error = outcomes.first().error;
        } catch (...) {
            error = std::current_exception();
        }
        if (!m_stopped) {
            deliver(result, reader.get(), error);
        }
        release(m_database, result, std::move(reader));
    } while (m_dirty && !m_stopped);
    m_running = false;
}

}  // namespace sorvantik
