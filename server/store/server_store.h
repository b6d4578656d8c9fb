#pragma once

#include <QMutex>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QThread>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <atomic>
#include <condition_variable>

#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

namespace sorvantik::server {

// The server's storage over QtSql (SQLite by default). The SQL is kept to what SQLite and
// PostgreSQL both run, so a school can move to PostgreSQL without rewriting it. Values are always
// bound, never spliced into the text. Failures throw StateError.
//
// Every thread that uses the store reads through a connection of its own (SQLite in WAL mode:
// readers see the last commit and never wait for a writer); writes, a transaction or a single
// statement, take the store's one write lock, so they run one at a time. A thread's connection
// closes when the thread ends.
//
// A write returns once it is on disk. With SQLite the commit itself does not wait for the disk
// (synchronous=NORMAL); the writer then waits for one flush of the write-ahead log that covers its
// commit, and one flush covers every commit made before it began: the disk's wait is shared by
// all writers instead of taken once per commit inside the write lock.
class ServerStore
{
public:
    using Row = QVariantMap;  // column name → value

    explicit ServerStore(const QString& databasePath);
    ~ServerStore();
    ServerStore(const ServerStore&) = delete;
    ServerStore& operator=(const ServerStore&) = delete;

    std::vector<Row> select(const QString& sql, const QVariantList& binds = {}) const;
    std::optional<Row> selectOne(const QString& sql, const QVariantList& binds = {}) const;
    // Answers the number of rows changed.
    int execute(const QString& sql, const QVariantList& binds = {});

    // Runs the work in one transaction (nested calls join the outer one), holding the write lock
    // throughout; a fault rolls it back and passes on.
    template<typename Work>
    void transaction(Work&& work)
    {
        begin();
        try {
            work();
        } catch (...) {
            rollback();
            throw;
        }
        commit();
    }

    // Empties every table (the admin reset).
    void clear();

    // A null of the text type (PostgreSQL wants typed nulls).
    static QVariant text(const std::optional<QString>& value);

private:
    struct Connection;

    // The calling thread's connection, opened at its first use.
    Connection& connection() const;
    void closeConnectionOf(QThread* thread) const;
    // The statement prepared (once per text and connection, then reused), bound and run.
    static QSqlQuery& run(Connection& connection, const QString& sql, const QVariantList& binds);
    void begin();
    void commit();
    void rollback();
    void createSchema();
    // Opens the log for the shared flush; without it every commit waits for the disk itself.
    void shareFlushes();
    static void shareFlushesOn(QSqlDatabase& db);
    // Copies the log into the database now and then, outside the write lock.
    void checkpoint(Connection& own, quint64 commitNumber);
    // Returns once the commit with this number is on disk.
    void waitDurable(quint64 commitNumber);

    QString m_path;
    QString m_namePrefix;
    mutable QMutex m_connectionsLock;
    mutable std::unordered_map<QThread*, std::unique_ptr<Connection>> m_connections;
    mutable int m_opened = 0;
    std::mutex m_writer;
    int m_logFile = -1;
    std::atomic<quint64> m_commits = 0;
    std::mutex m_flushLock;
    std::condition_variable m_flushed;
    quint64 m_durable = 0;
    bool m_flushing = false;
    // About SQLite's own 1,000 pages of log at the server's usual commit of 10 to 20 pages.
    static constexpr quint64 kCommitsPerCheckpoint = 64;
    std::atomic<quint64> m_checkpointed = 0;
    std::mutex m_checkpointLock;
    // Receives the end of the threads that opened a connection; goes first when the store does.
    std::unique_ptr<QObject> m_threadEnds = std::make_unique<QObject>();
};

}  // namespace sorvantik::server
