#pragma once

#include "app/core/database/app_database.h"
#include "app/core/database/connection/db_connection.h"
#include "app/core/database/watch/watch_guard.h"

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace sorvantik {

// Queries whose rows a reader turns into finished values on the worker while SQLite steps through
// them (decrypted there too, when the reader decrypts): the main thread only takes the value out.
// `take` runs on the main thread with the filled reader: the value, none (nothing is delivered), or
// a throw (an error event of a watch, the error of a read). The reader is then let go of on the worker.

// A watch that follows the rows of one table by rowid: after a commit that wrote only a few of them
// (and nothing else the query reads) it reads just those rows, with `sql`, and its reader merges them
// into the rows of the last run on the worker. Rows it cannot merge (one new to the result, say) make
// it read the whole select, reusing the rows kept that the commit did not write. `sql` is the whole select with
// "AND <table>.rowid IN (SELECT value FROM json_each(?))" added; that last parameter gets the rowids.
// The whole select names each row's rowid in the column kRowKeyColumn. Only for a table without
// INTEGER PRIMARY KEY (an update never moves a row to another rowid), and only where `take` hands out
// the reader's list as merged (an equal list stays equal).
struct NarrowedSelect
{
    QString table;
    QString sql;
};

// A reader a narrowed watch can merge into its last result (DecryptingRowReader).
template<typename Reader>
concept NarrowableReader = requires(Reader& reader, const Reader& filled)
{
    reader.keepRows();
    reader.narrowTo(filled.kept(), QList<qint64>());
    reader.reuseFrom(filled.kept(), QList<qint64>());
    filled.kept();
    filled.merge();
};

namespace detail {

template<typename Reader, typename = void>
struct KeptOf
{
    using type = std::nullptr_t;
};
template<typename Reader>
struct KeptOf<Reader, std::void_t<decltype(std::declval<Reader&>().kept())>>
{
    using type = decltype(std::declval<Reader&>().kept());
};

template<typename T, typename Reader>
class ReaderWatchSink final : public WatchSink
{
public:
    ReaderWatchSink(StreamSink<T> sink, std::function<std::shared_ptr<Reader>()> newReader,
                    std::function<std::optional<T>(Reader&)> take, bool suppressEqual,
                    std::optional<NarrowedSelect> narrowed = std::nullopt)
        : m_sink(std::move(sink))
        , m_newReader(std::move(newReader))
        , m_take(std::move(take))
        , m_suppressEqual(suppressEqual)
        , m_narrowed(std::move(narrowed))
    {
    }
    std::shared_ptr<RowReader> newReader() override { return m_newReader(); }
    QString narrowedTable() const override { return m_narrowed ? m_narrowed->table : QString(); }
    Run newRun(const SqlStatement& whole, const std::optional<QList<qint64>>& changedRows) override
    {
        std::shared_ptr<Reader> reader = m_newReader();
        if constexpr (narrowable) {
            if (m_narrowed && changedRows && m_kept) {
                m_reuse.reset();
                m_narrowedRows = changedRows;
                reader->narrowTo(m_kept, *changedRows);
                QList<SqlValue> args = whole.args;
                args.append(rowidArray(*changedRows));
                return Run{SqlStatement(StatementKind::select, m_narrowed->sql, std::move(args)), std::move(reader)};
            }
            m_narrowedRows.reset();
            if (m_narrowed && m_reuse) {
                // The whole select after rows that did not merge: the rows kept and not written since are
                // taken as they are.
                auto [base, rows] = std::move(*std::exchange(m_reuse, std::nullopt));
                reader->reuseFrom(std::move(base), std::move(rows));
            } else if (m_narrowed) {
                reader->keepRows();
            }
        }
        return Run{whole, std::move(reader)};
    }
    bool takeWholeRunWanted() override { return std::exchange(m_wholeWanted, false); }
    void forgetRows() override
    {
        if constexpr (narrowable) {
            m_reuse.reset();
        }
    }
    void add(StatementResult&, RowReader* reader) override
    {
        auto& filled = *static_cast<Reader*>(reader);
        // Known to differ from the last value: a narrowed run that changed rows of it.
        bool changed = false;
        if constexpr (narrowable) {
            auto base = std::exchange(m_kept, nullptr);
            if (filled.merge() == Reader::Merge::failed) {
                // Only the rows of this one commit were written since `base`: the whole run may reuse the rest.
                if (base && m_narrowedRows) {
                    m_reuse.emplace(std::move(base), std::move(*m_narrowedRows));
                }
                m_wholeWanted = true;
                return;
            }
            if (filled.merge() == Reader::Merge::unchanged && m_suppressEqual) {
                m_kept = filled.kept();
                return;
            }
            changed = filled.merge() == Reader::Merge::changed;
        }
        std::optional<T> value;
        try {
            value = m_take(filled);
        } catch (...) {
            m_sink.addError(std::current_exception());
            return;
        }
        if (!value || (m_suppressEqual && !changed && m_last == value)) {
            if constexpr (narrowable) {
                m_kept = value ? filled.kept() : nullptr;
            }
            return;
        }
        if constexpr (narrowable) {
            m_kept = filled.kept();
        }
        if (m_suppressEqual) {
            m_last = value;
        }
        m_sink.add(*value);
    }
    void addError(std::exception_ptr error) override
    {
        if constexpr (narrowable) {
            m_kept.reset();
        }
        m_sink.addError(std::move(error));
    }
    void close() override { m_sink.close(); }

private:
    static constexpr bool narrowable = NarrowableReader<Reader>;

    static QString rowidArray(const QList<qint64>& rowids)
    {
        QString text = QStringLiteral("[");
        for (qsizetype i = 0; i < rowids.size(); ++i) {
            if (i > 0) {
                text += QLatin1Char(',');
            }
            text += QString::number(rowids.at(i));
        }
        return text + QLatin1Char(']');
    }

    StreamSink<T> m_sink;
    std::function<std::shared_ptr<Reader>()> m_newReader;
    std::function<std::optional<T>(Reader&)> m_take;
    bool m_suppressEqual;
    std::optional<NarrowedSelect> m_narrowed;
    std::optional<T> m_last;
    // The rows the last run left, which the next narrowed run merges into (none: it reads whole).
    typename KeptOf<Reader>::type m_kept{};
    // The rows the narrowed run on its way was given.
    std::optional<QList<qint64>> m_narrowedRows;
    // After a narrowed run that did not merge: its base and rows, for the whole run that follows.
    std::optional<std::pair<typename KeptOf<Reader>::type, QList<qint64>>> m_reuse;
    bool m_wholeWanted = false;
};

}  // namespace detail

// Watched as watchRowsGuarded; with suppressEqual a value equal to the one delivered last is not
// delivered again. With `narrowed` (a reader that keeps its rows) a re-run after a few changed rows of
// its table reads those rows alone.
template<typename T, typename Reader>
Stream<T> watchThroughReader(AppDatabase& database, QString sql, QList<SqlValue> args,
                             std::function<std::shared_ptr<Reader>()> newReader,
                             std::function<std::optional<T>(Reader&)> take, bool suppressEqual,
                             std::optional<NarrowedSelect> narrowed) requires NarrowableReader<Reader>
{
    QPointer<AppDatabase> guarded(&database);
    const SqlStatement select(StatementKind::select, std::move(sql), std::move(args));
    return Stream<T>::create([guarded, select, newReader, take, suppressEqual, narrowed](StreamSink<T> sink) {
        return detail::startWatch(
            guarded.data(), select,
            std::make_unique<detail::ReaderWatchSink<T, Reader>>(sink, newReader, take, suppressEqual, narrowed));
    });
}

// Watched as watchRowsGuarded, the value `take` makes of each run delivered (none: nothing is).
template<typename T, typename Reader>
Stream<T> watchThroughReader(AppDatabase& database, QString sql, QList<SqlValue> args,
                             std::function<std::shared_ptr<Reader>()> newReader,
                             std::function<std::optional<T>(Reader&)> take)
{
    QPointer<AppDatabase> guarded(&database);
    const SqlStatement select(StatementKind::select, std::move(sql), std::move(args));
    return Stream<T>::create([guarded, select, newReader, take](StreamSink<T> sink) {
        return detail::startWatch(guarded.data(), select,
                                  std::make_unique<detail::ReaderWatchSink<T, Reader>>(sink, newReader, take, false));
    });
}

// One read through the reader; the query's error is rethrown.
template<typename T, typename Reader>
QCoro::Task<T> readThroughReader(std::shared_ptr<AppDatabase> database, QString sql, QList<SqlValue> args,
                                 std::shared_ptr<Reader> reader, std::function<T(Reader&)> take)
{
    QList<SqlStatement> selects{SqlStatement(StatementKind::select, std::move(sql), std::move(args))};
    QList<std::shared_ptr<RowReader>> readers{reader};
    auto reading = database->runReads(std::move(selects), std::move(readers));
    QList<ReadOutcome> outcomes = co_await reading;
    if (outcomes.first().error) {
        database->connection().dispose(std::move(reader));
        std::rethrow_exception(outcomes.first().error);
    }
    std::optional<T> value;
    std::exception_ptr failure;
    try {
        value.emplace(take(*reader));
    } catch (...) {
        failure = std::current_exception();
    }
    database->connection().dispose(std::move(reader));
    if (failure) {
        std::rethrow_exception(failure);
    }
    co_return std::move(*value);
}

}  // namespace sorvantik
