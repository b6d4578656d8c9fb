#pragma once

#include "app/core/database/app_database.h"
#include "app/core/database/connection/db_connection.h"
#include "app/core/database/watch_guard.h"

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace sorvantik {

// Queries whose rows a reader turns into finished values on the worker while SQLite steps through
// them (decrypted there too, when the reader decrypts): the main thread only takes the value out.
// `take` runs on the main thread with the filled reader: the value, none (nothing is delivered), or
// a throw (an error event of a watch, the error of a read). The reader is then let go of on the worker.

namespace detail {

template<typename T, typename Reader>
class ReaderWatchSink final : public WatchSink
{
public:
    ReaderWatchSink(StreamSink<T> sink, std::function<std::shared_ptr<Reader>()> newReader,
                    std::function<std::optional<T>(Reader&)> take, bool suppressEqual)
        : m_sink(std::move(sink))
        , m_newReader(std::move(newReader))
        , m_take(std::move(take))
        , m_suppressEqual(suppressEqual)
    {
    }
    std::shared_ptr<RowReader> newReader() override { return m_newReader(); }
    void add(StatementResult&, RowReader* reader) override
    {
        std::optional<T> value;
        try {
            value = m_take(*static_cast<Reader*>(reader));
        } catch (...) {
            m_sink.addError(std::current_exception());
            return;
        }
        if (!value || (m_suppressEqual && m_last == value)) {
            return;
        }
        if (m_suppressEqual) {
            m_last = value;
        }
        m_sink.add(*value);
    }
    void addError(std::exception_ptr error) override { m_sink.addError(std::move(error)); }
    void close() override { m_sink.close(); }

private:
    StreamSink<T> m_sink;
    std::function<std::shared_ptr<Reader>()> m_newReader;
    std::function<std::optional<T>(Reader&)> m_take;
    bool m_suppressEqual;
    std::optional<T> m_last;
};

}  // namespace detail

// Watched as watchRowsGuarded; with suppressEqual a value equal to the one delivered last is not
// delivered again.
template<typename T, typename Reader>
Stream<T> watchThroughReader(AppDatabase& database, QString sql, QList<SqlValue> args,
                             std::function<std::shared_ptr<Reader>()> newReader,
                             std::function<std::optional<T>(Reader&)> take, bool suppressEqual)
{
    QPointer<AppDatabase> guarded(&database);
    const SqlStatement select(StatementKind::select, std::move(sql), std::move(args));
    return Stream<T>::create([guarded, select, newReader, take, suppressEqual](StreamSink<T> sink) {
        return detail::startWatch(
            guarded.data(), select,
            std::make_unique<detail::ReaderWatchSink<T, Reader>>(sink, newReader, take, suppressEqual));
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
