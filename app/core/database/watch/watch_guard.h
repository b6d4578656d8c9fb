#pragma once

#include "app/core/database/app_database.h"
#include "app/core/database/table_row_reader.h"
#include "app/core/database/watch/watch_sink.h"
#include "packages/core/async/stream.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace sorvantik {

// Watched queries that cannot hang on a database that fails to open: each listener waits for the
// opening on its own; when it fails (the schema wall, for example) the listener gets that one error
// and its stream ends. After a successful opening every result arrives, re-delivered whenever a
// committed write touched a table the query reads; a failing run arrives as an error event and the
// stream goes on.

Stream<SqlRows> watchRowsGuarded(AppDatabase& database, QString sql, QList<SqlValue> args = {});

namespace detail {

// Starts one listener's watch; its clean-up stops it. Without a database the sink gets the closed
// error and ends.
std::function<void()> startWatch(AppDatabase* database, const SqlStatement& select, std::unique_ptr<WatchSink> sink);

// The rows of each run as the table's rows, built on the worker.
template<typename Table>
class TableWatchSink final : public WatchSink
{
public:
    using Rows = QList<typename Table::Row>;

    explicit TableWatchSink(StreamSink<Rows> sink)
        : m_sink(std::move(sink))
    {
    }
    std::shared_ptr<RowReader> newReader() override { return std::make_shared<TableRowReader<Table>>(); }
    void add(StatementResult&, RowReader* reader) override
    {
        m_sink.add(static_cast<TableRowReader<Table>*>(reader)->rows());
    }
    void addError(std::exception_ptr error) override { m_sink.addError(std::move(error)); }
    void close() override { m_sink.close(); }

private:
    StreamSink<Rows> m_sink;
};

// Rows -> value; a throwing conversion becomes an error event.
template<typename T>
Stream<T> convertRows(Stream<SqlRows> rows, std::function<T(const SqlRows&)> convert)
{
    return Stream<T>::create([rows, convert](StreamSink<T> sink) -> std::function<void()> {
        auto subscription = std::make_shared<Subscription>(rows.listen(
            [sink, convert](const SqlRows& result) {
                std::optional<T> value;
                try {
                    value.emplace(convert(result));
                } catch (...) {
                    sink.addError(std::current_exception());
                    return;
                }
                sink.add(*value);
            },
            [sink](std::exception_ptr error) { sink.addError(std::move(error)); }, [sink] { sink.close(); }));
        return [subscription] { subscription->cancel(); };
    });
}

// Throws the watch error of a single-row watch that got `count` rows.
[[noreturn]] void throwRowCount(qsizetype count);

}  // namespace detail

// The query's complete result as rows of a declared table (or view), each built by the table's own
// mapping on the worker while SQLite steps through the result: no SqlRows in between, nothing mapped
// on the main thread. A value of another type or a missing column arrives as an error event.
template<typename Table>
Stream<QList<typename Table::Row>> watchTableGuarded(AppDatabase& database, QString sql, QList<SqlValue> args = {})
{
    using Rows = QList<typename Table::Row>;
    QPointer<AppDatabase> guarded(&database);
    const SqlStatement select(StatementKind::select, std::move(sql), std::move(args));
    return Stream<Rows>::create([guarded, select](StreamSink<Rows> sink) {
        return detail::startWatch(guarded.data(), select, std::make_unique<detail::TableWatchSink<Table>>(sink));
    });
}

// The query's complete result, each row mapped.
template<typename T>
Stream<QList<T>> watchGuarded(AppDatabase& database, QString sql, QList<SqlValue> args,
                              std::function<T(const SqlRow&)> map)
{
    return detail::convertRows<QList<T>>(watchRowsGuarded(database, std::move(sql), std::move(args)),
                                         [map](const SqlRows& rows) {
                                             QList<T> values;
                                             values.reserve(rows.size());
                                             for (const SqlRow& row : rows) {
                                                 values.append(map(row));
                                             }
                                             return values;
                                         });
}

// Exactly one row; any other count arrives as an error event.
template<typename T>
Stream<T> watchSingleGuarded(AppDatabase& database, QString sql, QList<SqlValue> args,
                             std::function<T(const SqlRow&)> map)
{
    return detail::convertRows<T>(watchRowsGuarded(database, std::move(sql), std::move(args)),
                                  [map](const SqlRows& rows) {
                                      if (rows.size() != 1) {
                                          detail::throwRowCount(rows.size());
                                      }
                                      return map(rows.first());
                                  });
}

// One row or none; more arrive as an error event.
template<typename T>
Stream<std::optional<T>> watchSingleOrNullGuarded(AppDatabase& database, QString sql, QList<SqlValue> args,
                                                  std::function<T(const SqlRow&)> map)
{
    return detail::convertRows<std::optional<T>>(watchRowsGuarded(database, std::move(sql), std::move(args)),
                                                 [map](const SqlRows& rows) -> std::optional<T> {
                                                     if (rows.size() > 1) {
                                                         detail::throwRowCount(rows.size());
                                                     }
                                                     if (rows.isEmpty()) {
                                                         return std::nullopt;
                                                     }
                                                     return map(rows.first());
                                                 });
}

}  // namespace sorvantik
