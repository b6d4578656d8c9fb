#include "server/store/server_store.h"

#include "packages/core/app_error.h"
#include "server/store/store_faults.h"

#include <QFile>
#include <QHash>
#include <QMutexLocker>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>

#include <algorithm>
#include <array>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sorvantik::server {

namespace {

// Times are milliseconds since 1970 (BIGINT); flags are 0 or 1.
const char* const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS accounts ("
    " id TEXT PRIMARY KEY, email TEXT NOT NULL UNIQUE, salt TEXT, auth_verifier TEXT,"
    " encrypted_dek_password TEXT, encrypted_dek_recovery TEXT, recovery_verifier TEXT,"
    " recovery_verified INTEGER NOT NULL DEFAULT 0, onboarded INTEGER NOT NULL DEFAULT 0,"
    " encryption_check TEXT, accepted_terms TEXT, accepted_privacy TEXT, deletion_scheduled_for TEXT,"
    " disabled INTEGER NOT NULL DEFAULT 0, created_ms BIGINT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS sessions ("
    " id TEXT PRIMARY KEY, account_id TEXT NOT NULL, client_id TEXT, label TEXT NOT NULL,"
    " created_ms BIGINT NOT NULL, expires_ms BIGINT NOT NULL, revoked_detail TEXT)",
    "CREATE INDEX IF NOT EXISTS sessions_by_account ON sessions (account_id)",
    "CREATE TABLE IF NOT EXISTS attempt_failures ("
    " account_id TEXT NOT NULL, bucket TEXT NOT NULL, at_ms BIGINT NOT NULL)",
    "CREATE INDEX IF NOT EXISTS attempt_failures_by_key ON attempt_failures (account_id, bucket, at_ms)",
    "CREATE TABLE IF NOT EXISTS attempt_locks ("
    " account_id TEXT NOT NULL, bucket TEXT NOT NULL, until_ms BIGINT NOT NULL,"
    " PRIMARY KEY (account_id, bucket))",
    "CREATE TABLE IF NOT EXISTS recovery_tokens ("
    " token_hash TEXT PRIMARY KEY, account_id TEXT NOT NULL, expires_ms BIGINT NOT NULL)",
    // Synchronisation: rows as JSON text, clocks as {column: clock}; seq orders every change.
    "CREATE TABLE IF NOT EXISTS sync_accounts ("
    " account_id TEXT PRIMARY KEY, epoch TEXT NOT NULL, seq BIGINT NOT NULL, horizon BIGINT NOT NULL,"
    " inbox_seq BIGINT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS sync_records ("
    " account_id TEXT NOT NULL, table_name TEXT NOT NULL, record_id TEXT NOT NULL, row_json TEXT,"
    " clocks_json TEXT NOT NULL, deleted INTEGER NOT NULL, deleted_hlc TEXT, seq BIGINT NOT NULL,"
    " PRIMARY KEY (account_id, table_name, record_id))",
    "CREATE INDEX IF NOT EXISTS sync_records_by_seq ON sync_records (account_id, seq)",
    "CREATE TABLE IF NOT EXISTS sync_links ("
    " account_id TEXT NOT NULL, table_name TEXT NOT NULL, record_id TEXT NOT NULL, parent_table TEXT NOT NULL,"
    " parent_id TEXT NOT NULL)",
    "CREATE INDEX IF NOT EXISTS sync_links_by_parent ON sync_links (account_id, parent_table, parent_id)",
    "CREATE INDEX IF NOT EXISTS sync_links_by_child ON sync_links (account_id, table_name, record_id)",
    "CREATE TABLE IF NOT EXISTS sync_conflicts ("
    " account_id TEXT NOT NULL, client_id TEXT NOT NULL, seq BIGINT NOT NULL, entry_json TEXT NOT NULL,"
    " PRIMARY KEY (account_id, client_id, seq))",
    "CREATE TABLE IF NOT EXISTS sync_device_counts ("
    " account_id TEXT NOT NULL, client_id TEXT NOT NULL, event TEXT NOT NULL, table_name TEXT NOT NULL,"
    " amount BIGINT NOT NULL, PRIMARY KEY (account_id, client_id, event, table_name))",
    "CREATE TABLE IF NOT EXISTS sync_snapshots ("
    " id BIGINT PRIMARY KEY, account_id TEXT NOT NULL, created_ms BIGINT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS sync_snapshot_records ("
    " snapshot_id BIGINT NOT NULL, table_name TEXT NOT NULL, record_id TEXT NOT NULL, row_json TEXT,"
    " clocks_json TEXT NOT NULL, deleted INTEGER NOT NULL, deleted_hlc TEXT, seq BIGINT NOT NULL)",
    "CREATE INDEX IF NOT EXISTS sync_snapshot_records_by_id ON sync_snapshot_records (snapshot_id)",
    // The web login's receivers and the server process each waits at (several processes only).
    "CREATE TABLE IF NOT EXISTS web_login_receivers (sid TEXT PRIMARY KEY, owner TEXT NOT NULL)",
    // Kept across an admin reset: tokens of running processes stay valid.
    "CREATE TABLE IF NOT EXISTS server_secrets (name TEXT PRIMARY KEY, value TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS sync_tickets ("
    " ticket_hash TEXT PRIMARY KEY, account_id TEXT NOT NULL, session_id TEXT NOT NULL,"
    " expires_ms BIGINT NOT NULL, used INTEGER NOT NULL)",
};

const char* const kTables[] = {"accounts",        "sessions",           "attempt_failures", "attempt_locks",
                               "recovery_tokens", "sync_accounts",      "sync_records",     "sync_links",
                               "sync_conflicts",  "sync_device_counts", "sync_snapshots",   "sync_snapshot_records",
                               "sync_tickets"};

[[noreturn]] void fail(const QSqlError& error)
{
    throw StateError(QStringLiteral("Server-Datenbank: ") + error.text());
}

// Binds a value as QtSql's SQLite driver does, so a statement stores the same either way: a null
// (a null text or bytes included) as NULL, bytes as a blob, numbers as numbers, the rest as text.
int bindValue(sqlite3_stmt* statement, int position, const QVariant& value)
{
    if (value.isNull()
        || (value.typeId() == QMetaType::QString && static_cast<const QString*>(value.constData())->isNull())
        || (value.typeId() == QMetaType::QByteArray && static_cast<const QByteArray*>(value.constData())->isNull())) {
        return sqlite3_bind_null(statement, position);
    }
    switch (value.typeId()) {
    case QMetaType::QByteArray: {
        // The bound list outlives the statement's run.
        const auto* bytes = static_cast<const QByteArray*>(value.constData());
        return sqlite3_bind_blob(statement, position, bytes->constData(), int(bytes->size()), SQLITE_STATIC);
    }
    case QMetaType::Int:
    case QMetaType::Bool:
        return sqlite3_bind_int(statement, position, value.toInt());
    case QMetaType::Double:
        return sqlite3_bind_double(statement, position, value.toDouble());
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return sqlite3_bind_int64(statement, position, value.toLongLong());
    case QMetaType::QDateTime:
        return sqlite3_bind_text(statement, position, value.toDateTime().toString(Qt::ISODateWithMs).toUtf8(), -1,
                                 SQLITE_TRANSIENT);
    case QMetaType::QTime:
        return sqlite3_bind_text(statement, position, value.toTime().toString(QStringLiteral("hh:mm:ss.zzz")).toUtf8(),
                                 -1, SQLITE_TRANSIENT);
    default: {
        const QByteArray text = value.toString().toUtf8();
        return sqlite3_bind_text(statement, position, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
    }
}

// Leaves the statement ready for its next run, whatever happens to the rows.
class Resetting
{
public:
    explicit Resetting(sqlite3_stmt* statement)
        : m_statement(statement)
    {
    }
    ~Resetting()
    {
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
    }
    Resetting(const Resetting&) = delete;
    Resetting& operator=(const Resetting&) = delete;

private:
    sqlite3_stmt* m_statement;
};

}  // namespace

struct ServerStore::Connection
{
    QSqlDatabase db;
    // The database dropped it: the next use of its thread opens another.
    bool lost = false;
    // The outages that had ended when it was opened.
    quint64 recoveries = 0;
    // The open transaction changed rows.
    bool wrote = false;
    // The SQLite handle of db, with the statements prepared on it; null on PostgreSQL.
    sqlite3* lite = nullptr;
    QHash<QString, sqlite3_stmt*> statements;
    QHash<QString, QSqlQuery> prepared;
    QSqlQuery direct;
    int transactionDepth = 0;
};

QVariant StoreRow::value(int column) const
{
    if (m_query) {
        return m_query->value(column);
    }
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(m_statement, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_statement, column));
    case SQLITE_NULL:
        return QVariant(QMetaType::fromType<QString>());
    case SQLITE_BLOB: {
        const void* bytes = sqlite3_column_blob(m_statement, column);
        return QVariant(QByteArray(static_cast<const char*>(bytes), sqlite3_column_bytes(m_statement, column)));
    }
    default: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
        return QVariant(QString::fromUtf8(text ? text : "", sqlite3_column_bytes(m_statement, column)));
    }
    }
}

QByteArray StoreRow::utf8(int column) const
{
    if (m_query) {
        const QVariant value = m_query->value(column);
        return value.isNull() ? QByteArray() : value.toString().toUtf8();
    }
    if (sqlite3_column_type(m_statement, column) == SQLITE_NULL) {
        return QByteArray();
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    return QByteArray(text ? text : "", sqlite3_column_bytes(m_statement, column));
}

int StoreRow::columns() const
{
    return m_query ? m_query->record().count() : sqlite3_column_count(m_statement);
}

QString StoreRow::name(int column) const
{
    return m_query ? m_query->record().fieldName(column) : QString::fromUtf8(sqlite3_column_name(m_statement, column));
}

ServerStore::ServerStore(const QString& database, qint64 logLimitBytes)
    : m_path(database)
    , m_logLimit(logLimitBytes)
    , m_namePrefix(QStringLiteral("sorvantik-server-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    if (database.startsWith(QLatin1String("postgresql://")) || database.startsWith(QLatin1String("postgres://"))) {
        const QUrl url(database, QUrl::StrictMode);
        const QString name = url.path().mid(1);
        if (!url.isValid() || name.isEmpty() || name.contains(u'/')) {
            throw StateError(
                QStringLiteral("Datenbankadresse ungültig (postgresql://Benutzer@Rechner:Port/Datenbank)"));
        }
        m_postgres = true;
        m_path = name;
        // A socket folder cannot stand in the host part of an address.
        m_host = QUrlQuery(url).hasQueryItem(QStringLiteral("host"))
                     ? QUrlQuery(url).queryItemValue(QStringLiteral("host"), QUrl::FullyDecoded)
                     : url.host();
        m_port = url.port();
        m_user = url.userName(QUrl::FullyDecoded);
        m_password = url.password(QUrl::FullyDecoded);
    } else if (database.startsWith(QLatin1String("sqlite:"))) {
        m_path = database.mid(7);
    }
    // The writing connection's page cache outlives its transactions: no other connection
    // commits, so it is never emptied, and a write finds the pages it changes in memory.
    m_writing = openConnection(2048);
    Connection& first = *m_writing;
    if (first.db.driverName() == QLatin1String("QSQLITE")) {
        // Readers (the other threads' connections, the add-account command) do not wait for writes.
        execute(QStringLiteral("PRAGMA journal_mode=WAL"));
        // SQLite opens a file it may not write read-only without a word: one real write finds out.
        const auto version = selectOne(QStringLiteral("PRAGMA user_version"));
        try {
            execute(QStringLiteral("PRAGMA user_version = %1").arg(version ? version->first().toLongLong() : 0));
        } catch (const StateError&) {
            throw StateError(QStringLiteral("Datenbank nicht beschreibbar: ") + m_path);
        }
    }
    createSchema();
    if (first.db.driverName() == QLatin1String("QSQLITE")) {
        shareFlushes();
    }
    if (m_logFile >= 0) {
        m_flusher = std::thread([this] { flushLoop(); });
    }
}

ServerStore::~ServerStore()
{
    if (m_flusher.joinable()) {
        {
            const std::lock_guard<std::mutex> lock(m_flushLock);
            m_stopping = true;
        }
        m_flushWanted.notify_all();
        m_flusher.join();
    }
    m_threadEnds.reset();
    m_listener.reset();
    m_listeningSocket.reset();
    if (m_listening) {
        PQfinish(m_listening);
    }
    if (m_logFile >= 0) {
        ::close(m_logFile);
    }
    if (m_soleServerLock >= 0) {
        ::close(m_soleServerLock);
    }
    QMutexLocker lock(&m_connectionsLock);
    for (auto& [thread, connection] : m_connections) {
        closeConnection(std::move(connection));
    }
    closeConnection(std::move(m_writing));
}

void ServerStore::closeConnection(std::unique_ptr<Connection> connection)
{
    const QString name = connection->db.connectionName();
    for (sqlite3_stmt* statement : std::as_const(connection->statements)) {
        sqlite3_finalize(statement);
    }
    connection->statements.clear();
    // The driver goes before the queries prepared on it, which then free nothing: PostgreSQL ends
    // a connection's statements with it, and on a lost connection each would fail with a warning.
    const QHash<QString, QSqlQuery> prepared = std::move(connection->prepared);
    const QSqlQuery direct = std::move(connection->direct);
    connection->db.close();
    connection.reset();
    QSqlDatabase::removeDatabase(name);
}

std::unique_ptr<ServerStore::Connection> ServerStore::openConnection(int cacheKiB) const
{
    auto connection = std::make_unique<Connection>();
    connection->db = QSqlDatabase::addDatabase(m_postgres ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"),
                                               m_namePrefix + QLatin1Char('-') + QString::number(++m_opened));
    if (!connection->db.isValid()) {
        closeConnection(std::move(connection));
        throw StateError(
            QStringLiteral("Server-Datenbank: kein Qt-Treiber für %1 (Paket %2)")
                .arg(m_postgres ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite"),
                     m_postgres ? QStringLiteral("libqt6sql6-psql") : QStringLiteral("libqt6sql6-sqlite")));
    }
    connection->db.setDatabaseName(m_path);
    if (m_postgres) {
        // Empty parts are left to libpq (its default socket, PGPASSWORD or ~/.pgpass).
        connection->db.setHostName(m_host);
        connection->db.setPort(m_port);
        connection->db.setUserName(m_user);
        connection->db.setPassword(m_password);
    }
    if (m_postgres) {
        try {
            throwWhileWaiting();
        } catch (...) {
            closeConnection(std::move(connection));
            throw;
        }
        // A host that does not answer must not hold a thread for long.
        connection->db.setConnectOptions(QStringLiteral("connect_timeout=5"));
    }
    if (!connection->db.open()) {
        const QSqlError error = connection->db.lastError();
        closeConnection(std::move(connection));
        if (!m_postgres) {
            fail(error);
        }
        const QString why = QStringLiteral("Server-Datenbank nicht erreichbar: ") + error.text();
        noteUnreachable(why);
        throw StoreUnavailable(why);
    }
    if (m_postgres) {
        // The schema's "already exists, skipping" at every start is no news for the operator. A prepared
        // statement is planned for its values each time: a generic plan made while a table was small
        // (a new server's) stays a scan of the whole table as the table grows.
        QSqlQuery setting(connection->db);
        if (!setting.exec(QStringLiteral("SET client_min_messages TO warning"))
            || !setting.exec(QStringLiteral("SET plan_cache_mode TO force_custom_plan"))) {
            // The database went away just after the connection opened (shutting down).
            const QString why = QStringLiteral("Server-Datenbank nicht erreichbar: ") + setting.lastError().text();
            setting = QSqlQuery();
            closeConnection(std::move(connection));
            noteUnreachable(why);
            throw StoreUnavailable(why);
        }
        setting = QSqlQuery();
        noteReached(connection->recoveries);
        return connection;
    }
    if (!QSqlQuery(connection->db).exec(QStringLiteral("PRAGMA cache_size=-%1").arg(cacheKiB))) {
        const QSqlError error = connection->db.lastError();
        closeConnection(std::move(connection));
        fail(error);
    }
    const QVariant handle = connection->db.driver()->handle();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0) {
        connection->lite = *static_cast<sqlite3* const*>(handle.constData());
    }
    if (m_logFile >= 0) {
        shareFlushesOn(connection->db);
    }
    return connection;
}

ServerStore::Connection& ServerStore::ownConnection() const
{
    QThread* const thread = QThread::currentThread();
    bool known = false;
    {
        const QMutexLocker lock(&m_connectionsLock);
        if (const auto found = m_connections.find(thread); found != m_connections.end()) {
            if (!found->second->lost) {
                return *found->second;
            }
            known = true;
        }
    }
    // A page cache of 1 MiB per reading connection (SQLite's default is 2 MiB): one per worker
    // adds up, and in WAL mode a commit empties it anyway. A lost one stays until another opens.
    std::unique_ptr<Connection> fresh = openConnection(1024);
    Connection* const own = fresh.get();
    std::unique_ptr<Connection> lost;
    {
        const QMutexLocker lock(&m_connectionsLock);
        if (known) {
            lost = std::exchange(m_connections.at(thread), std::move(fresh));
        } else {
            m_connections.emplace(thread, std::move(fresh));
        }
    }
    if (lost) {
        closeConnection(std::move(lost));
    } else {
        // A worker's connection closes on its own thread as the thread ends.
        QObject::connect(
            thread, &QThread::finished, m_threadEnds.get(), [this, thread] { closeConnectionOf(thread); },
            Qt::DirectConnection);
    }
    return *own;
}

ServerStore::Connection& ServerStore::writer()
{
    if (m_writing->lost && m_writing->transactionDepth == 0) {
        std::unique_ptr<Connection> fresh = openConnection(2048);
        closeConnection(std::exchange(m_writing, std::move(fresh)));
    }
    return *m_writing;
}

void ServerStore::failOn(Connection& connection, const QSqlError& error) const
{
    const QString why = QStringLiteral("Server-Datenbank: ") + error.text();
    if (m_postgres) {
        const QString state = error.nativeErrorCode();
        // Gone (the database restarted or dropped it), or the database will not serve now (shutting
        // down, starting up): the connection is opened again at its next use.
        if (!connection.db.isOpen() || state.startsWith(QLatin1String("08"))
            || state.startsWith(QLatin1String("57P"))) {
            connection.lost = true;
            noteLost(connection.recoveries, why);
            throw StoreUnavailable(why);
        }
        if (state == QLatin1String("53100")) {
            noteFull(why);
            throw StoreFull(why);
        }
    }
    throw StateError(why);
}

void ServerStore::failOn(Connection& connection) const
{
    const QString why = QStringLiteral("Server-Datenbank: ") + QString::fromUtf8(sqlite3_errmsg(connection.lite));
    if (sqlite3_errcode(connection.lite) == SQLITE_FULL) {
        noteFull(why);
        throw StoreFull(why);
    }
    throw StateError(why);
}

void ServerStore::throwWhileWaiting() const
{
    const std::lock_guard<std::mutex> lock(m_outageLock);
    if (m_outage && std::chrono::steady_clock::now() < m_retryAt) {
        throw StoreUnavailable(QStringLiteral("Server-Datenbank nicht erreichbar"));
    }
}

void ServerStore::noteUnreachable(const QString& why) const
{
    const std::lock_guard<std::mutex> lock(m_outageLock);
    m_retryWait = std::clamp(m_retryWait * 2, std::chrono::milliseconds(100), kMaxRetryWait);
    m_retryAt = std::chrono::steady_clock::now() + m_retryWait;
    if (!m_outage) {
        m_outage = true;
        QTextStream(stderr) << "sorvantik-server: " << why << Qt::endl;
    }
}

void ServerStore::noteReached(quint64& recoveries) const
{
    const std::lock_guard<std::mutex> lock(m_outageLock);
    if (m_outage) {
        m_outage = false;
        m_retryWait = std::chrono::milliseconds(0);
        ++m_recoveries;
        QTextStream(stderr) << "sorvantik-server: Server-Datenbank wieder erreichbar" << Qt::endl;
    }
    recoveries = m_recoveries;
}

void ServerStore::noteLost(quint64 recoveries, const QString& why) const
{
    const std::lock_guard<std::mutex> lock(m_outageLock);
    // A connection from before the last outage ended tells of that outage: the others found out.
    if (m_outage || recoveries < m_recoveries) {
        return;
    }
    m_outage = true;
    m_retryWait = std::chrono::milliseconds(0);
    m_retryAt = std::chrono::steady_clock::now();
    QTextStream(stderr) << "sorvantik-server: Verbindung zur Server-Datenbank verloren (Anfragen erhalten 503, "
                           "bis sie wieder erreichbar ist): "
                        << why << Qt::endl;
}

void ServerStore::noteFull(const QString& why) const
{
    if (!m_full.exchange(true)) {
        QTextStream(stderr) << "sorvantik-server: Speicher der Server-Datenbank voll (Anmeldungen und Änderungen "
                               "erhalten 503 storage_full, Lesen geht weiter): "
                            << why << Qt::endl;
    }
}

void ServerStore::noteWritten() const
{
    if (m_full.load(std::memory_order_relaxed) && m_full.exchange(false)) {
        QTextStream(stderr) << "sorvantik-server: Speicher der Server-Datenbank wieder beschreibbar" << Qt::endl;
    }
}

void ServerStore::closeConnectionOf(QThread* thread) const
{
    std::unique_ptr<Connection> connection;
    {
        QMutexLocker lock(&m_connectionsLock);
        const auto found = m_connections.find(thread);
        if (found == m_connections.end()) {
            return;
        }
        connection = std::move(found->second);
        m_connections.erase(found);
    }
    closeConnection(std::move(connection));
}

void ServerStore::listen(const QString& channel, QObject* context, std::function<void(const QString&)> heard,
                         std::function<void()> resumed)
{
    if (!m_postgres) {
        return;
    }
    m_subscriptions.push_back(Subscription{channel, context, std::move(heard), std::move(resumed)});
    if (m_listening) {
        PQfinish(std::exchange(m_listening, nullptr));
        m_listeningSocket.reset();
    }
    connectListening();
}

void ServerStore::connectListening()
{
    throwWhileWaiting();
    const QByteArray host = m_host.toUtf8();
    const QByteArray port = m_port > 0 ? QByteArray::number(m_port) : QByteArray();
    const QByteArray user = m_user.toUtf8();
    const QByteArray password = m_password.toUtf8();
    const QByteArray name = m_path.toUtf8();
    // Empty parts are left to libpq, as for the other connections.
    const char* const keys[] = {"host", "port", "user", "password", "dbname", "connect_timeout", nullptr};
    const char* const values[] = {
        host.constData(), port.constData(), user.constData(), password.constData(), name.constData(), "5", nullptr};
    PGconn* const connection = PQconnectdbParams(keys, values, 0);
    if (PQstatus(connection) != CONNECTION_OK) {
        const QString why =
            QStringLiteral("Server-Datenbank nicht erreichbar: ") + QString::fromUtf8(PQerrorMessage(connection));
        PQfinish(connection);
        noteUnreachable(why);
        throw StoreUnavailable(why);
    }
    // Its end is logged here once; libpq would print the server's farewell as well.
    PQsetNoticeProcessor(
        connection, [](void*, const char*) {}, nullptr);
    // This connection runs LISTEN and nothing after it.
    for (const Subscription& subscription : m_subscriptions) {
        const QByteArray channel = subscription.channel.toUtf8();
        char* const quoted = PQescapeIdentifier(connection, channel.constData(), std::size_t(channel.size()));
        PGresult* const result = PQexec(connection, (QByteArrayLiteral("LISTEN ") + quoted).constData());
        PQfreemem(quoted);
        const bool listening = PQresultStatus(result) == PGRES_COMMAND_OK;
        PQclear(result);
        if (!listening) {
            const QString why = QStringLiteral("Server-Datenbank: ") + QString::fromUtf8(PQerrorMessage(connection));
            PQfinish(connection);
            throw StoreUnavailable(why);
        }
    }
    noteReached(m_listeningRecoveries);
    m_listening = connection;
    m_listeningSocket = std::make_unique<QSocketNotifier>(PQsocket(connection), QSocketNotifier::Read);
    QObject::connect(m_listeningSocket.get(), &QSocketNotifier::activated, m_listener.get(),
                     [this] { readNotifications(); });
    // What arrived with the answers to LISTEN is read now: the socket has no news of it.
    QMetaObject::invokeMethod(
        m_listener.get(),
        [this, connection] {
            if (m_listening == connection) {
                readNotifications();
            }
        },
        Qt::QueuedConnection);
}

void ServerStore::readNotifications()
{
    if (PQconsumeInput(m_listening) == 0 || PQstatus(m_listening) != CONNECTION_OK) {
        // The connection ended (the database restarted) and libpq closed its socket: the watch
        // stops at once (the number may soon be another file's), and a new connection listens.
        const QString why = QString::fromUtf8(PQerrorMessage(m_listening)).trimmed();
        m_listeningSocket->setEnabled(false);
        m_listeningSocket.release()->deleteLater();
        PQfinish(std::exchange(m_listening, nullptr));
        noteLost(m_listeningRecoveries, QStringLiteral("Signale anderer Serverprozesse: ") + why);
        listenAgain(std::chrono::milliseconds(0));
        return;
    }
    // This process's own notifications come back too (another connection sent them): its
    // marker tells them apart.
    const QString own = m_namePrefix + u' ';
    while (PGnotify* const notify = PQnotifies(m_listening)) {
        const QString channel = QString::fromUtf8(notify->relname);
        const QString text = QString::fromUtf8(notify->extra);
        PQfreemem(notify);
        const qsizetype marker = text.indexOf(u' ');
        if (marker <= 0 || text.startsWith(own)) {
            continue;
        }
        for (const Subscription& subscription : m_subscriptions) {
            if (subscription.channel == channel && subscription.context) {
                subscription.heard(text.mid(marker + 1));
            }
        }
    }
}

void ServerStore::listenAgain(std::chrono::milliseconds wait)
{
    QTimer::singleShot(wait, m_listener.get(), [this, wait] {
        try {
            connectListening();
        } catch (const StateError&) {
            listenAgain(std::clamp(wait * 2, std::chrono::milliseconds(100), kMaxRetryWait));
            return;
        }
        for (const Subscription& subscription : m_subscriptions) {
            if (subscription.context && subscription.resumed) {
                subscription.resumed();
            }
        }
    });
}

void ServerStore::notify(const QString& channel, const QString& payload)
{
    if (!m_postgres) {
        return;
    }
    // The thread's reading connection (autocommit) sends it, never the listening one.
    run(ownConnection(), QStringLiteral("SELECT pg_notify(?, ?)"), {channel, m_namePrefix + u' ' + payload});
}

void ServerStore::claimSoleServer()
{
    if (m_postgres || m_soleServerLock >= 0) {
        return;
    }
    // flock: the kernel ends the claim with the process, a killed one included.
    const QByteArray path = QFile::encodeName(m_path + QStringLiteral(".lock"));
    const int file = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (file < 0) {
        throw StateError(QStringLiteral("Sperrdatei nicht anlegbar: ") + QFile::decodeName(path));
    }
    if (::flock(file, LOCK_EX | LOCK_NB) != 0) {
        ::close(file);
        throw StateError(QStringLiteral("Auf dieser Datenbank läuft schon ein Server: %1 (SQLite bedient einen "
                                        "Serverprozess; mehrere brauchen PostgreSQL, --database postgresql://…)")
                             .arg(m_path));
    }
    m_soleServerLock = file;
}

void ServerStore::shareFlushes()
{
    // fdatasync flushes the file, whichever descriptor wrote to it.
    const QByteArray log = QFile::encodeName(m_path + QStringLiteral("-wal"));

    m_logFile = ::open(log.constData(), O_RDONLY | O_CLOEXEC);
    if (m_logFile < 0) {
        return;
    }
    shareFlushesOn(m_writing->db);
    const QMutexLocker lock(&m_connectionsLock);
    for (auto& [thread, connection] : m_connections) {
        shareFlushesOn(connection->db);
    }
}

void ServerStore::shareFlushesOn(QSqlDatabase& db)
{
    QSqlQuery query(db);
    // The commit does not wait for the disk (waitDurable does), and no commit copies the log into
    // the database inside the write lock: checkpoint() does that after the lock is released.
    if (!query.exec(QStringLiteral("PRAGMA synchronous=NORMAL"))
        || !query.exec(QStringLiteral("PRAGMA wal_autocheckpoint=0"))) {
        fail(query.lastError());
    }
}

qint64 ServerStore::logBytes() const
{
    struct stat status = {};
    return ::fstat(m_logFile, &status) == 0 ? qint64(status.st_size) : 0;
}

void ServerStore::checkpoint(quint64 commitNumber)
{
    if (m_logFile < 0) {
        return;
    }
    const bool due = commitNumber >= m_checkpointed.load() + kCommitsPerCheckpoint;
    if (!due && logBytes() <= m_logLimit) {
        return;
    }
    std::unique_lock<std::mutex> checkpointing(m_checkpointLock, std::try_to_lock);
    if (!checkpointing.owns_lock()) {
        // Another writer copies the log already.
        return;
    }
    m_checkpointed = m_commits.load();
    // Passive: readers and writers go on meanwhile. One that cannot finish now is caught up by the next.
    run(ownConnection(), QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"), {});
    if (logBytes() <= m_logLimit) {
        return;
    }
    // Under steady load some reader always holds a snapshot, so the log never starts over at its
    // beginning and grows without end. Past its limit the writers wait while it is copied and cut
    // back to nothing (TRUNCATE waits only for readers of older snapshots).
    const Writing writing(*this);
    run(*m_writing, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"), {});
}

namespace {

thread_local ServerStore::DeferredFlush* t_deferred = nullptr;

}  // namespace

ServerStore::DeferredFlush::DeferredFlush()
    : m_outer(t_deferred)
{
    t_deferred = this;
}

ServerStore::DeferredFlush::~DeferredFlush()
{
    t_deferred = m_outer;
    // An enclosing scope answers for the commits of this one too.
    if (m_outer) {
        m_outer->m_lastCommit = std::max(m_outer->m_lastCommit, m_lastCommit);
    }
}

quint64 ServerStore::deferredCommit()
{
    return t_deferred ? t_deferred->m_lastCommit : 0;
}

quint64 ServerStore::counted()
{
    const quint64 commitNumber = ++m_commits;
    if (m_logFile >= 0) {
        // Under the flush lock, so the flushing thread cannot miss it between its look and its wait.
        const std::lock_guard<std::mutex> lock(m_flushLock);
        m_flushWanted.notify_one();
    }
    return commitNumber;
}

void ServerStore::settle(quint64 commitNumber)
{
    if (t_deferred) {
        t_deferred->m_lastCommit = std::max(t_deferred->m_lastCommit, commitNumber);
    } else {
        waitDurable(commitNumber);
    }
    checkpoint(commitNumber);
}

QFuture<bool> ServerStore::whenDurable(quint64 commitNumber)
{
    QPromise<bool> promise;
    QFuture<bool> future = promise.future();
    promise.start();
    std::unique_lock<std::mutex> lock(m_flushLock);
    if (m_logFile < 0 || commitNumber <= m_durable || commitNumber <= m_failedUpTo) {
        promise.addResult(m_logFile < 0 || commitNumber <= m_durable);
        promise.finish();
        return future;
    }
    m_durableWaits.emplace(commitNumber, std::move(promise));
    lock.unlock();
    m_flushWanted.notify_one();
    return future;
}

void ServerStore::waitDurable(quint64 commitNumber)
{
    if (!whenDurable(commitNumber).result()) {
        throw StateError(QStringLiteral("Server-Datenbank: Schreiben auf den Datenträger fehlgeschlagen"));
    }
}

void ServerStore::flushLoop()
{
    std::unique_lock<std::mutex> lock(m_flushLock);
    for (;;) {
        // Every commit counted so far has written its log frames: one flush covers them all.
        const quint64 covered = m_commits.load();
        if (covered <= std::max(m_durable, m_failedUpTo)) {
            if (m_stopping) {
                break;
            }
            m_flushWanted.wait(lock);
            continue;
        }
        lock.unlock();
        const bool flushed = ::fdatasync(m_logFile) == 0;
        lock.lock();
        (flushed ? m_durable : m_failedUpTo) = covered;
        const auto end = m_durableWaits.upper_bound(covered);
        for (auto wait = m_durableWaits.begin(); wait != end; ++wait) {
            wait->second.addResult(flushed);
            wait->second.finish();
        }
        m_durableWaits.erase(m_durableWaits.begin(), end);
    }
    // Commits that never came to a flush (none once the writers are gone) are not on disk.
    for (auto& [number, promise] : m_durableWaits) {
        promise.addResult(false);
        promise.finish();
    }
    m_durableWaits.clear();
}

void ServerStore::createSchema()
{
    transaction([&] {
        if (m_postgres) {
            // Processes starting together would race on the catalogue: one creates, the others wait.
            select(QStringLiteral("SELECT pg_advisory_xact_lock(4711062)"));
        }
        for (const char* statement : kSchema) {
            execute(QString::fromLatin1(statement));
        }
    });
}

int ServerStore::run(Connection& connection, const QString& sql, const QVariantList& binds,
                     const std::function<void(const StoreRow&)>& take) const
{
    if (connection.lite) {
        return runLite(connection, sql, binds, take);
    }
    QSqlQuery* query = nullptr;
    // PostgreSQL prepares no DDL; statements without values are run as they stand there.
    if (binds.isEmpty() && connection.db.driverName() == QLatin1String("QPSQL")) {
        connection.direct = QSqlQuery(connection.db);
        connection.direct.setForwardOnly(true);
        if (!connection.direct.exec(sql)) {
            failOn(connection, connection.direct.lastError());
        }
        query = &connection.direct;
    } else {
        auto prepared = connection.prepared.find(sql);
        if (prepared == connection.prepared.end()) {
            QSqlQuery fresh(connection.db);
            fresh.setForwardOnly(true);
            if (!fresh.prepare(sql)) {
                failOn(connection, fresh.lastError());
            }
            prepared = connection.prepared.insert(sql, std::move(fresh));
        }
        query = &*prepared;
        for (int i = 0; i < binds.size(); ++i) {
            query->bindValue(i, binds[i]);
        }
        if (!query->exec()) {
            const QSqlError error = query->lastError();
            query->finish();
            failOn(connection, error);
        }
    }
    const int changed = query->numRowsAffected();
    try {
        const StoreRow row(query);
        while (take && query->next()) {
            take(row);
        }
    } catch (...) {
        query->finish();
        throw;
    }
    // The statement stays prepared for the next call but holds no read open.
    query->finish();
    return changed;
}

int ServerStore::runLite(Connection& connection, const QString& sql, const QVariantList& binds,
                         const std::function<void(const StoreRow&)>& take) const
{
    auto prepared = connection.statements.find(sql);
    if (prepared == connection.statements.end()) {
        const QByteArray text = sql.toUtf8();
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v3(connection.lite, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT,
                               &statement, nullptr)
            != SQLITE_OK) {
            failOn(connection);
        }
        prepared = connection.statements.insert(sql, statement);
    }
    sqlite3_stmt* const statement = *prepared;
    const Resetting resetting(statement);
    for (int i = 0; i < binds.size(); ++i) {
        if (bindValue(statement, i + 1, binds[i]) != SQLITE_OK) {
            failOn(connection);
        }
    }
    const StoreRow row(statement);
    for (;;) {
        const int step = sqlite3_step(statement);
        if (step == SQLITE_DONE) {
            break;
        }
        if (step != SQLITE_ROW) {
            failOn(connection);
        }
        if (take) {
            take(row);
        }
    }
    return sqlite3_changes(connection.lite);
}

void ServerStore::forEach(const QString& sql, const QVariantList& binds,
                          const std::function<void(const StoreRow&)>& take) const
{
    // Within a write, everything goes through the writing connection: it sees the write so far.
    if (inTransaction()) {
        run(*m_writing, sql, binds, take);
        return;
    }
    if (!m_postgres) {
        run(ownConnection(), sql, binds, take);
        return;
    }
    // A connection the database dropped is found out at its next statement: a read that has
    // taken no row yet is tried once more on a new one.
    bool taken = false;
    const std::function<void(const StoreRow&)> counted = [&](const StoreRow& row) {
        taken = true;
        if (take) {
            take(row);
        }
    };
    try {
        run(ownConnection(), sql, binds, counted);
    } catch (const StoreUnavailable&) {
        if (taken) {
            throw;
        }
        run(ownConnection(), sql, binds, counted);
    }
}

void ServerStore::forEachIn(const QString& sqlBefore, const QVariantList& binds, const QStringList& ids,
                            const std::function<void(const StoreRow&)>& take) const
{
    static constexpr std::array<qsizetype, 4> kLengths{1, 8, 32, 128};
    static const std::array<QString, 4> kLists = [] {
        std::array<QString, 4> lists;
        for (std::size_t i = 0; i < kLengths.size(); ++i) {
            lists[i] = QStringLiteral("(?") + QStringLiteral(", ?").repeated(kLengths[i] - 1) + u')';
        }
        return lists;
    }();
    for (qsizetype from = 0; from < ids.size();) {
        const qsizetype left = ids.size() - from;
        std::size_t shape = 0;
        while (shape + 1 < kLengths.size() && kLengths[shape] < left) {
            ++shape;
        }
        QVariantList all = binds;
        for (qsizetype i = 0; i < kLengths[shape]; ++i) {
            all.append(ids[from + std::min(i, left - 1)]);
        }
        forEach(sqlBefore + kLists[shape], all, take);
        from += std::min(kLengths[shape], left);
    }
}

std::vector<ServerStore::Row> ServerStore::select(const QString& sql, const QVariantList& binds) const
{
    std::vector<Row> rows;
    // The column names once per statement: a record per row costs a field object per column.
    QStringList names;
    forEach(sql, binds, [&](const StoreRow& result) {
        if (names.isEmpty()) {
            for (int i = 0; i < result.columns(); ++i) {
                names.append(result.name(i));
            }
        }
        Row row;
        for (int i = 0; i < names.size(); ++i) {
            row.insert(names[i], result.value(i));
        }
        rows.push_back(std::move(row));
    });
    return rows;
}

std::optional<ServerStore::Row> ServerStore::selectOne(const QString& sql, const QVariantList& binds) const
{
    auto rows = select(sql, binds);
    return rows.empty() ? std::nullopt : std::optional<Row>(std::move(rows.front()));
}

int ServerStore::execute(const QString& sql, const QVariantList& binds)
{
    // A statement inside a transaction is part of it.
    if (inTransaction()) {
        const int changed = run(*m_writing, sql, binds);
        m_writing->wrote = m_writing->wrote || changed > 0;
        return changed;
    }
    // One outside is a write of its own (never tried twice: it may have been done).
    quint64 commitNumber = 0;
    int changed = 0;
    {
        const Writing writing(*this);
        changed = run(writer(), sql, binds);
        commitNumber = counted();
    }
    if (changed > 0) {
        noteWritten();
    }
    settle(commitNumber);
    return changed;
}

void ServerStore::executeGrouped(const std::function<QString(qsizetype)>& shape, const QVariantList& binds,
                                 const std::vector<QVariantList>& rows)
{
    static constexpr std::array<qsizetype, 3> kSizes{100, 10, 1};
    for (std::size_t from = 0; from < rows.size();) {
        const auto left = qsizetype(rows.size() - from);
        const qsizetype size = *std::find_if(kSizes.begin(), kSizes.end(), [&](qsizetype n) { return n <= left; });
        QVariantList all = binds;
        for (qsizetype i = 0; i < size; ++i) {
            all.append(rows[from + std::size_t(i)]);
        }
        execute(shape(size), all);
        from += std::size_t(size);
    }
}

void ServerStore::deferWrites(std::function<void()> flush, std::function<void()> drop)
{
    m_flushDeferred = std::move(flush);
    m_dropDeferred = std::move(drop);
}

void ServerStore::clear()
{
    transaction([&] {
        for (const char* table : kTables) {
            execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(table));
        }
    });
}

QVariant ServerStore::text(const std::optional<QString>& value)
{
    return value ? QVariant(*value) : QVariant(QMetaType::fromType<QString>());
}

QVariant ServerStore::utf8Text(const QByteArray& utf8) const
{
    return m_postgres ? QVariant(QString::fromUtf8(utf8)) : QVariant(utf8);
}

ServerStore::Writing::Writing(ServerStore& store)
    : m_store(store)
{
    m_store.m_writer.lock();
    m_store.m_writerThread = QThread::currentThread();
}

ServerStore::Writing::~Writing()
{
    m_store.m_writerThread = nullptr;
    m_store.m_writer.unlock();
}

void ServerStore::begin()
{
    if (inTransaction()) {
        ++m_writing->transactionDepth;
        return;
    }
    auto writing = std::make_unique<Writing>(*this);
    if (m_postgres) {
        // A connection the database dropped is found out here: BEGIN is tried once more on a new one.
        for (bool retried = false; !writer().db.transaction(); retried = true) {
            try {
                failOn(*m_writing, m_writing->db.lastError());
            } catch (const StoreUnavailable&) {
                if (retried) {
                    throw;
                }
            }
        }
    } else {
        // IMMEDIATE: the write lock of the file is taken now, not at the first write.
        run(*m_writing, QStringLiteral("BEGIN IMMEDIATE"), {});
    }
    m_writing->transactionDepth = 1;
    m_writing->wrote = false;
    m_transaction = std::move(writing);
}

void ServerStore::commit()
{
    Connection& own = *m_writing;
    if (own.transactionDepth == 1 && m_flushDeferred) {
        try {
            m_flushDeferred();
        } catch (...) {
            rollback();
            throw;
        }
    }
    if (--own.transactionDepth > 0) {
        return;
    }
    // Released whatever happens below.
    std::unique_ptr<Writing> writing = std::move(m_transaction);
    if (own.db.driverName() == QLatin1String("QSQLITE")) {
        try {
            run(own, QStringLiteral("COMMIT"), {});
        } catch (...) {
            own.db.rollback();
            throw;
        }
    } else if (!own.db.commit()) {
        const QSqlError error = own.db.lastError();
        own.db.rollback();
        failOn(own, error);
    }
    const quint64 commitNumber = counted();
    const bool wrote = own.wrote;
    // The write lock is released before the wait for the disk.
    writing.reset();
    if (wrote) {
        noteWritten();
    }
    settle(commitNumber);
}

void ServerStore::rollback()
{
    Connection& own = *m_writing;
    if (--own.transactionDepth > 0) {
        return;
    }
    const std::unique_ptr<Writing> writing = std::move(m_transaction);
    if (m_dropDeferred) {
        m_dropDeferred();
    }
    own.db.rollback();
}

}  // namespace sorvantik::server
