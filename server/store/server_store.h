#pragma once

#include <QFuture>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

struct sqlite3_stmt;
struct pg_conn;
class QSocketNotifier;

namespace sorvantik::server {

// One result row of the store, its values read by column index.
class StoreRow
{
public:
    // As QtSql gives it: integers as qint64, texts as QString, blobs as QByteArray, a null as a
    // null QString.
    QVariant value(int column) const;
    // A text's UTF-8 bytes as they are stored (no detour through UTF-16); null for a null.
    QByteArray utf8(int column) const;
    int columns() const;
    QString name(int column) const;

private:
    friend class ServerStore;
    explicit StoreRow(sqlite3_stmt* statement)
        : m_statement(statement)
    {
    }
    explicit StoreRow(const QSqlQuery* query)
        : m_query(query)
    {
    }

    sqlite3_stmt* m_statement = nullptr;
    const QSqlQuery* m_query = nullptr;
};

// The server's storage over QtSql: SQLite (one server process) or PostgreSQL (several processes on
// one database). Both run the same schema and statements; values are always bound, never spliced
// into the text. Failures throw StateError.
//
// Every thread that uses the store reads through a connection of its own (SQLite in WAL mode:
// readers see the last commit and never wait for a writer); writes, a transaction or a single
// statement, take the store's one write lock, so they run one at a time, all through one writing
// connection (its page cache stays warm: no other connection commits). A thread's reading
// connection closes when the thread ends.
//
// On SQLite the statements run through the C API on the handle QtSql opened (the same library):
// QtSql would turn every bound position into a name, every text into UTF-16 and every row into a
// cache of variants, which cost a push more than SQLite's own work.
//
// A write returns once it is on disk. With SQLite the commit itself does not wait for the disk
// (synchronous=NORMAL); a thread of the store's own flushes the write-ahead log, each flush
// covering every commit made before it began, so the disk's wait is shared by all writers instead
// of taken once per commit inside the write lock. A thread that opened a DeferredFlush does not
// wait at all: it hands the wait on (whenDurable), so a request's worker is free while its answer
// waits for the disk. Readers that never all pause at once keep the log from starting over at its
// beginning: past its limit a commit copies it into the database and cuts it back to nothing.
//
// Faults: a PostgreSQL connection the database dropped (a restart) throws StoreUnavailable and is
// opened again at its thread's next use (a read or the start of a transaction is tried once more on
// the new one); while the database stays out of reach, new connections are tried after a wait that
// doubles up to kMaxRetryWait. A full disk throws StoreFull. Both are logged once when they begin
// and once when they end.
class ServerStore
{
public:
    using Row = QVariantMap;  // column name → value

    // While one lives, the commits of its thread return before they are on disk; the last one's
    // number is what whenDurable() must be asked about before anything is acknowledged.
    class DeferredFlush
    {
    public:
        DeferredFlush();
        ~DeferredFlush();
        DeferredFlush(const DeferredFlush&) = delete;
        DeferredFlush& operator=(const DeferredFlush&) = delete;

        quint64 lastCommit() const { return m_lastCommit; }

    private:
        friend class ServerStore;
        DeferredFlush* m_outer;
        quint64 m_lastCommit = 0;
    };
    // The last commit of the calling thread's open DeferredFlush; 0 without one.
    static quint64 deferredCommit();

    // What the SQLite write-ahead log may grow to before a commit cuts it back.
    static constexpr qint64 kLogLimitBytes = 32 * 1024 * 1024;
    static constexpr std::chrono::milliseconds kMaxRetryWait{2000};

    // "postgresql://[user[:password]@][host][:port]/database[?host=<socket folder>]", "sqlite:<file>",
    // or the path of an SQLite file.
    explicit ServerStore(const QString& database, qint64 logLimitBytes = kLogLimitBytes);
    ~ServerStore();
    ServerStore(const ServerStore&) = delete;
    ServerStore& operator=(const ServerStore&) = delete;

    std::vector<Row> select(const QString& sql, const QVariantList& binds = {}) const;
    // Hands each result row to `take`, which reads its values by column index: no map per row.
    void forEach(const QString& sql, const QVariantList& binds, const std::function<void(const StoreRow&)>& take) const;
    // Runs `sqlBefore` followed by a list "(?, …)" for the ids, with the binds first, for every id:
    // a few fixed list lengths, each one prepared statement; a shorter list repeats its last id.
    void forEachIn(const QString& sqlBefore, const QVariantList& binds, const QStringList& ids,
                   const std::function<void(const StoreRow&)>& take) const;
    std::optional<Row> selectOne(const QString& sql, const QVariantList& binds = {}) const;
    // Answers the number of rows changed.
    int execute(const QString& sql, const QVariantList& binds = {});
    // Runs a statement over rows in groups of a few fixed sizes, each size one prepared statement
    // (a round trip per group, not per row): `shape(n)` writes the statement for n rows, whose
    // values follow `binds`.
    void executeGrouped(const std::function<QString(qsizetype)>& shape, const QVariantList& binds,
                        const std::vector<QVariantList>& rows);
    // True while the calling thread's transaction is open.
    bool inTransaction() const { return m_writerThread.load() == QThread::currentThread(); }
    // Writes the owner gathers during a transaction: `flush` runs before the outermost commit
    // (inside the transaction), `drop` after a rollback. One owner per store.
    void deferWrites(std::function<void()> flush, std::function<void()> drop);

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

    // Finishes with true once the commit with this number is on disk, false if the flush failed.
    // Number 0 (no commit) is ready at once.
    QFuture<bool> whenDurable(quint64 commitNumber);

    // A null of the text type (PostgreSQL wants typed nulls).
    static QVariant text(const std::optional<QString>& value);
    // UTF-8 text for a placeholder written "CAST(? AS TEXT)": SQLite takes the bytes as they are
    // (a QString would go to UTF-16 and back), PostgreSQL a QString.
    QVariant utf8Text(const QByteArray& utf8) const;

    // True on PostgreSQL: other server processes may write the same database meanwhile, so a
    // request reads what it answers inside its own transaction.
    bool shared() const { return m_postgres; }

    // PostgreSQL: `heard` runs on the calling thread (it needs an event loop) with the payload of
    // every notification on the channel that another server process sent. When the database drops
    // the listening connection, it listens again on a new one as soon as the database is back, and
    // then runs `resumed`: what was sent meanwhile is not heard. Nothing on SQLite.
    void listen(const QString& channel, QObject* context, std::function<void(const QString&)> heard,
                std::function<void()> resumed);
    // PostgreSQL: a notification to every listening process, sent at once (not inside the calling
    // thread's transaction). Nothing on SQLite.
    void notify(const QString& channel, const QString& payload);

    // SQLite serves one process: a second server on the same file is refused (its requests would
    // not be serialised with this one's, and its signals would not reach this one's devices). The
    // claim ends with the store or the process. Nothing to do on PostgreSQL.
    void claimSoleServer();

private:
    struct Connection;

    // Holds the write lock and makes the calling thread the writing connection's user.
    class Writing
    {
    public:
        explicit Writing(ServerStore& store);
        ~Writing();
        Writing(const Writing&) = delete;
        Writing& operator=(const Writing&) = delete;

    private:
        ServerStore& m_store;
    };

    // The calling thread's reading connection, opened at its first use and again after it was lost.
    Connection& ownConnection() const;
    // The writing connection, opened again if it was lost; with the write lock held.
    Connection& writer();
    // Throws StoreUnavailable without trying while a wait after a failed try runs.
    std::unique_ptr<Connection> openConnection(int cacheKiB) const;
    static void closeConnection(std::unique_ptr<Connection> connection);
    void closeConnectionOf(QThread* thread) const;
    // The statement prepared (once per text and connection, then reused), bound and run; each
    // result row goes to `take` (if given). Gives the number of rows changed.
    int run(Connection& connection, const QString& sql, const QVariantList& binds,
            const std::function<void(const StoreRow&)>& take = {}) const;
    int runLite(Connection& connection, const QString& sql, const QVariantList& binds,
                const std::function<void(const StoreRow&)>& take) const;
    // Throws what the error stands for: StoreUnavailable for a lost connection (marked to be opened
    // again), StoreFull for a full disk, else StateError. The second form reads SQLite's last error.
    [[noreturn]] void failOn(Connection& connection, const QSqlError& error) const;
    [[noreturn]] void failOn(Connection& connection) const;
    // The beginning and the end of an outage or a full disk, each logged once. A connection lost
    // names the outages that had ended when it was opened; a try to connect that failed or worked.
    void noteLost(quint64 recoveries, const QString& why) const;
    void noteUnreachable(const QString& why) const;
    void noteReached(quint64& recoveries) const;
    // Throws StoreUnavailable while a wait after a failed try to connect runs.
    void throwWhileWaiting() const;
    void noteFull(const QString& why) const;
    void noteWritten() const;
    struct Subscription
    {
        QString channel;
        QPointer<QObject> context;
        std::function<void(const QString&)> heard;
        std::function<void()> resumed;
    };
    // Opens the listening connection, LISTENs on every channel and watches its socket.
    void connectListening();
    // Hands the notifications that arrived on; a connection that ended is opened again.
    void readNotifications();
    // connectListening, tried again with a growing wait while it fails; then `resumed`.
    void listenAgain(std::chrono::milliseconds wait);
    void begin();
    void commit();
    void rollback();
    void createSchema();
    // Opens the log for the shared flush; without it every commit waits for the disk itself.
    void shareFlushes();
    static void shareFlushesOn(QSqlDatabase& db);
    // Copies the log into the database now and then, outside the write lock; past its limit, cuts
    // it back to nothing under the write lock.
    void checkpoint(quint64 commitNumber);
    qint64 logBytes() const;
    // Counts a commit made under the write lock (still held) and gives its number.
    quint64 counted();
    // After the write lock is released: returns once the commit is on disk, or hands the wait to
    // the thread's DeferredFlush.
    void settle(quint64 commitNumber);
    // Returns once the commit with this number is on disk.
    void waitDurable(quint64 commitNumber);
    // The flushing thread: one flush of the log for every batch of commits.
    void flushLoop();

    QString m_path;
    bool m_postgres = false;
    // The parts of a postgresql:// address.
    QString m_host;
    int m_port = -1;
    QString m_user;
    QString m_password;
    // Unique to this store: also marks the notifications it sends.
    QString m_namePrefix;
    qint64 m_logLimit;
    mutable QMutex m_connectionsLock;
    mutable std::unordered_map<QThread*, std::unique_ptr<Connection>> m_connections;
    mutable int m_opened = 0;
    std::mutex m_writer;
    // One connection writes, whichever thread holds the write lock (the lock keeps its use to one
    // thread at a time); the others only read.
    std::unique_ptr<Connection> m_writing;
    // The connection that hears other processes' notifications, through libpq itself: QtSql's
    // driver neither tells when that connection ended nor lets its socket's watch be stopped.
    pg_conn* m_listening = nullptr;
    quint64 m_listeningRecoveries = 0;
    std::unique_ptr<QSocketNotifier> m_listeningSocket;
    std::vector<Subscription> m_subscriptions;
    // Lives on the thread that made the store, which hears the notifications (it has the event loop).
    std::unique_ptr<QObject> m_listener = std::make_unique<QObject>();
    // PostgreSQL out of reach: since when it is known, when the next connection may be tried, how
    // long the wait after the next failed try is, and how many outages have ended (a connection
    // opened before the last end is a leftover of that outage, not news of a new one).
    mutable std::mutex m_outageLock;
    mutable bool m_outage = false;
    mutable std::chrono::steady_clock::time_point m_retryAt;
    mutable std::chrono::milliseconds m_retryWait{0};
    mutable quint64 m_recoveries = 0;
    // A write failed for lack of space, and no write has succeeded since.
    mutable std::atomic<bool> m_full = false;
    std::atomic<QThread*> m_writerThread = nullptr;
    std::function<void()> m_flushDeferred;
    std::function<void()> m_dropDeferred;
    // The open transaction's hold of the write lock.
    std::unique_ptr<Writing> m_transaction;
    int m_logFile = -1;
    int m_soleServerLock = -1;
    std::atomic<quint64> m_commits = 0;
    std::mutex m_flushLock;
    // Wakes the flushing thread: a commit to flush, or the end.
    std::condition_variable m_flushWanted;
    std::condition_variable m_flushed;
    quint64 m_durable = 0;
    // The newest commit of a flush that failed: waits up to it fail too.
    quint64 m_failedUpTo = 0;
    bool m_stopping = false;
    std::multimap<quint64, QPromise<bool>> m_durableWaits;
    std::thread m_flusher;
    // About SQLite's own 1,000 pages of log at the server's usual commit of 10 to 20 pages.
    static constexpr quint64 kCommitsPerCheckpoint = 64;
    std::atomic<quint64> m_checkpointed = 0;
    std::mutex m_checkpointLock;
    // Receives the end of the threads that opened a connection; goes first when the store does.
    std::unique_ptr<QObject> m_threadEnds = std::make_unique<QObject>();
};

}  // namespace sorvantik::server
