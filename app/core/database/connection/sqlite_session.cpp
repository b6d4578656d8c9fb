/*
 * Runs SQL on one SQLite handle and records which tables and rows were written. prepare() compiles
 * a text or finds it in the cache, runPrepared() binds, steps and collects rows, and atomically()
 * makes a batch succeed or fail as a whole. Meanwhile SQLite calls back into the session: the
 * authorizer names the tables read while a statement is compiled, the update hook names rows while
 * it is stepped. Written tables gather until takeCommittedTables() finds no transaction open; a
 * rollback empties them. open() has to come before any statement.
 */
#include "app/core/database/connection/sqlite_session.h"

#include "app/core/database/connection/private_database_file.h"
#include "app/core/database/connection/row_reader.h"
#include "app/core/database/connection/sqlite_exception.h"
#include "app/core/database/database_file_errors.h"
#include "app/core/database/database_sealed_exception.h"
#include "app/core/database/write/statement_head.h"
#include "packages/core/app_error.h"

#include <QFileInfo>

#include <sqlite3.h>

#include <cstring>
#include <utility>

namespace sorvantik {

namespace {

// Prepared statements kept per connection; beyond this the cache starts afresh.
constexpr int kStatementCacheLimit = 256;
constexpr int kBusyTimeoutMs = 5000;
// Rows named per table and commit; a watch re-reads so many rows alone faster than its whole result.
constexpr qsizetype kNamedRowsPerTable = 64;

// SQLite reserves the "sqlite_" prefix for its own tables, so noteRead() and noteWrite() skip
// them.
bool isInternalTable(const char* table)
{
    return table == nullptr || std::strncmp(table, "sqlite_", 7) == 0;
}

void onUpdate(void* context, int operation, const char*, const char* table, sqlite3_int64 rowid)
{
    static_cast<SqliteSession*>(context)->noteWrite(operation, table, rowid);
}

void onRollback(void* context)
{
    static_cast<SqliteSession*>(context)->noteRollback();
}

// SQLite calls this while it compiles a statement, so a cached one is not normally asked about
// again; its read tables are therefore kept beside it in Prepared.
int onAuthorize(void* context, int action, const char* first, const char*, const char*, const char*)
{
    auto* session = static_cast<SqliteSession*>(context);
    switch (action) {
    case SQLITE_READ:
        session->noteRead(first);
        break;
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TEMP_TABLE:
    case SQLITE_DROP_VIEW:
    case SQLITE_DROP_TEMP_VIEW:
        // The drop asks for SQLITE_DELETE on the table next; ignoring that would skip the drop.
        session->noteDrop();
        break;
    case SQLITE_DELETE:
        // isInternalTable() is tested first, so a delete from the schema table does not reach
        // takeDrop(). SQLITE_IGNORE does not cancel a DELETE: the rows still go, only one by one.
        if (!isInternalTable(first) && !session->takeDrop()) {
            // Turns off the truncate optimisation, which would delete all rows without telling the
            // update hook; watches of the table would then miss the change.
            return SQLITE_IGNORE;
        }
        break;
    default:
        break;
    }
    return SQLITE_OK;
}

// After "SELECT 1; " the rest is blank; after "SELECT 1; -- x" it is not, so a trailing SQL
// comment sends the text down the script path of execute().
bool isBlank(const char* from, const char* to)
{
    for (const char* c = from; c < to; ++c) {
        if (!(*c == ' ' || *c == '\n' || *c == '\r' || *c == '\t' || *c == ';')) {
            return false;
        }
    }
    return true;
}

std::shared_ptr<const SqlColumns> columnsOf(sqlite3_stmt* statement)
{
    const int count = sqlite3_column_count(statement);
    QStringList names;
    names.reserve(count);
    for (int i = 0; i < count; ++i) {
        names.append(QString::fromUtf8(sqlite3_column_name(statement, i)));
    }
    return std::make_shared<const SqlColumns>(std::move(names));
}

// Parameter indexes count from 1. SQLITE_TRANSIENT makes SQLite copy the data, so the value need
// not outlive the call. Lengths are in bytes: a text of 3 UTF-16 units is passed as 6.
int bindValue(sqlite3_stmt* statement, int index, const SqlValue& value)
{
    return std::visit(
        [&](const auto& v) -> int {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::nullptr_t>) {
                return sqlite3_bind_null(statement, index);
            } else if constexpr (std::is_same_v<T, qint64>) {
                return sqlite3_bind_int64(statement, index, v);
            } else if constexpr (std::is_same_v<T, double>) {
                return sqlite3_bind_double(statement, index, v);
            } else if constexpr (std::is_same_v<T, QString>) {
                return sqlite3_bind_text16(statement, index, v.utf16(), int(v.size() * sizeof(char16_t)),
                                           SQLITE_TRANSIENT);
            } else {
                return sqlite3_bind_blob(statement, index, v.constData(), int(v.size()), SQLITE_TRANSIENT);
            }
        },
        value);
}

}  // namespace

SqlValue columnValue(sqlite3_stmt* statement, int index)
{
    switch (sqlite3_column_type(statement, index)) {
    case SQLITE_INTEGER:
        return qint64(sqlite3_column_int64(statement, index));
    case SQLITE_FLOAT:
        return sqlite3_column_double(statement, index);
    case SQLITE_TEXT: {
        // The pointer holds only until the next step or conversion, so the text is copied at once.
        // The length is asked for after the text, since it then counts the UTF-8 bytes just made.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, index));
        return QString::fromUtf8(text, sqlite3_column_bytes(statement, index));
    }
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(statement, index));
        return QByteArray(data, sqlite3_column_bytes(statement, index));
    }
    default:
        return nullptr;
    }
}

SqliteSession::~SqliteSession()
{
    close();
}

void SqliteSession::open(const QString& path)
{
    createDatabaseFilePrivately(path);
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // Even a failed open usually yields a handle, and the error text lives in it; message and
        // code are therefore read before the handle is closed.
        const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        const int code = db ? sqlite3_extended_errcode(db) : rc;
        sqlite3_close_v2(db);
        const QFileInfo file(path);
        if (file.isDir()) {
            throw DatabasePathError::folderAt(path);
        }
        if (file.isSymLink() && !file.exists()) {
            throw DatabasePathError::danglingLinkAt(path, file.symLinkTarget());
        }
        throw SqliteException(code, message);
    }
    m_db = db;
    sqlite3_extended_result_codes(m_db, 1);
    // Another process (a backup tool, a second start before the instance lock) may hold the file briefly.
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    // The hooks keep the raw this pointer, so the session must stay at its address while the
    // handle is open.
    sqlite3_update_hook(m_db, &onUpdate, this);
    sqlite3_rollback_hook(m_db, &onRollback, this);
    sqlite3_set_authorizer(m_db, &onAuthorize, this);
}

void SqliteSession::close()
{
    if (!m_db) {
        return;
    }
    // Statements go first: sqlite3_close_v2 keeps the connection alive in the background while any
    // of them is unfinalised.
    clearCache();
    // close_v2 also rolls back a transaction that its owner left open.
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_writtenTables.clear();
    m_writtenRows.clear();
    m_lastRows = nullptr;
}

void SqliteSession::clearCache()
{
    for (auto& prepared : m_cache) {
        sqlite3_finalize(prepared.statement);
    }
    m_cache.clear();
}

// Reads the error from the handle, so it must be called before another SQLite call on it
// overwrites code and text.
void SqliteSession::fail(const QString& sql) const
{
    throw SqliteException(sqlite3_extended_errcode(m_db), QString::fromUtf8(sqlite3_errmsg(m_db)), sql);
}

void SqliteSession::simple(const char* sql)
{
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        fail(QString::fromLatin1(sql));
    }
}

// Returns a pointer into the cache or to `scratch`. A cached one is good only until the next
// prepare(), which may add to the cache or clear it. Scripts and texts without a statement go into
// `scratch`, whose handle the caller finalises.
SqliteSession::Prepared* SqliteSession::prepare(const SqlStatement& statement, Prepared& scratch, bool& moreFollows)
{
    // Looked up by the text as given: a hit costs no conversion to UTF-8.
    if (auto it = m_cache.find(statement.sql); it != m_cache.end()) {
        moreFollows = false;
        return &*it;
    }
    const QByteArray sql = statement.sql.toUtf8();
    const char* begin = sql.constData();
    const char* end = begin + sql.size();
    const char* tail = nullptr;
    sqlite3_stmt* handle = nullptr;
    QSet<QString> reads;
    // noteRead() collects only while this pointer is set. It is cleared before the error check,
    // since fail() throws and `reads` is a local.
    m_collectReads = &reads;
    const int rc = sqlite3_prepare_v3(m_db, begin, int(sql.size()), SQLITE_PREPARE_PERSISTENT, &handle, &tail);
    m_collectReads = nullptr;
    if (rc != SQLITE_OK) {
        fail(statement.sql);
    }
    moreFollows = tail && !isBlank(tail, end);
    Prepared prepared{handle, handle ? columnsOf(handle) : nullptr, std::move(reads), false};
    if (handle && !moreFollows) {
        if (m_cache.size() >= kStatementCacheLimit) {
            clearCache();
        }
        prepared.cached = true;
        return &*m_cache.insert(statement.sql, std::move(prepared));
    }
    scratch = std::move(prepared);
    return &scratch;
}

StatementResult SqliteSession::execute(const SqlStatement& statement, bool wantReadTables, RowReader* reader)
{
    if (!m_db) {
        throw StateError(QStringLiteral("Die Datenbankverbindung ist nicht geöffnet."));
    }
    StatementResult result;
    Prepared scratch;
    bool moreFollows = false;
    Prepared* prepared = prepare(statement, scratch, moreFollows);
    // Checked after compiling and before the first step, so a refused write changes nothing. A
    // script is refused whole, because only its first statement has been compiled and can be
    // judged.
    if (statement.mustOnlyRead
        && (moreFollows || (prepared->statement && !sqlite3_stmt_readonly(prepared->statement)))) {
        sqlite3_finalize(scratch.statement);
        throw DatabaseSealedException(tableOfStatement(statement.sql));
    }
    if (!moreFollows) {
        if (prepared->statement) {
            runPrepared(*prepared, statement, statement.args, &result, reader);
        }
        if (wantReadTables) {
            result.readTables = prepared->readTables;
        }
        return result;
    }
    // Several statements in one text (schema scripts): no parameters, run one after the other.
    sqlite3_finalize(scratch.statement);
    if (!statement.args.isEmpty()) {
        throw ArgumentError(QStringLiteral("Parameter sind nur bei einer einzelnen Anweisung erlaubt."));
    }
    char* message = nullptr;
    if (sqlite3_exec(m_db, statement.sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        const QString text = QString::fromUtf8(message);
        sqlite3_free(message);
        throw SqliteException(sqlite3_extended_errcode(m_db), text, statement.sql);
    }
    // The count is that of the last insert, update or delete, not a sum over the script; rows its
    // selects yield are dropped.
    result.changes = sqlite3_changes64(m_db);
    result.lastInsertRowid = sqlite3_last_insert_rowid(m_db);
    return result;
}

void SqliteSession::runPrepared(Prepared& prepared, const SqlStatement& statement, const QList<SqlValue>& args,
                                StatementResult* result, RowReader* reader)
{
    sqlite3_stmt* handle = prepared.statement;
    // Runs on every way out, a throw included. Without the reset a cached statement could stay
    // active and keep its read transaction open; clearing the bindings frees the copied texts and
    // blobs.
    struct Reset
    {
        sqlite3_stmt* handle;
        bool finalize;
        ~Reset()
        {
            sqlite3_reset(handle);
            sqlite3_clear_bindings(handle);
            if (finalize) {
                sqlite3_finalize(handle);
            }
        }
    } reset{handle, !prepared.cached};

    // SQLite would treat unbound parameters as NULL, so a wrong number of values is refused here
    // instead of silently storing or matching NULL.
    if (sqlite3_bind_parameter_count(handle) != args.size()) {
        throw ArgumentError(QStringLiteral("Die Anweisung erwartet %1 Parameter, übergeben wurden %2.")
                                .arg(sqlite3_bind_parameter_count(handle))
                                .arg(args.size()));
    }
    for (int i = 0; i < args.size(); ++i) {
        if (bindValue(handle, i + 1, args.at(i)) != SQLITE_OK) {
            fail(statement.sql);
        }
    }
    const int columnCount = sqlite3_column_count(handle);
    if (!reader && prepared.lastRows > 0) {
        // A statement that runs again (a watch, a page) mostly yields as many rows as last time.
        result->rows.reserve(prepared.lastRows);
    }
    qsizetype rows = 0;
    for (;;) {
        const int rc = sqlite3_step(handle);
        if (rc == SQLITE_ROW) {
            if (rows++ == 0) {
                if (!prepared.columns || prepared.columns->names().size() != columnCount) {
                    prepared.columns = columnsOf(handle);
                }
                if (reader) {
                    reader->begin(prepared.columns, prepared.lastRows);
                }
            }
            if (reader) {
                reader->row(handle);
                continue;
            }
            QList<SqlValue> values;
            values.reserve(columnCount);
            for (int i = 0; i < columnCount; ++i) {
                values.append(columnValue(handle, i));
            }
            result->rows.append(SqlRow(prepared.columns, std::move(values)));
        } else if (rc == SQLITE_DONE) {
            break;
        } else {
            fail(statement.sql);
        }
    }
    prepared.lastRows = rows;
    if (reader) {
        reader->finish();
    }
    // sqlite3_changes64 still holds the count of an earlier write, so a select must not report it
    // as its own.
    if (!sqlite3_stmt_readonly(handle)) {
        result->changes = sqlite3_changes64(m_db);
        result->lastInsertRowid = sqlite3_last_insert_rowid(m_db);
    }
}

// Outside a transaction the steps get their own; inside one they get a savepoint, so a failure
// undoes just these steps and leaves the outer transaction to its owner.
template<typename Steps>
void SqliteSession::atomically(Steps steps)
{
    const bool own = !inTransaction();
    // Stands before the try, as there is nothing to undo when it fails. IMMEDIATE takes the write
    // lock here, so a wait for another writer happens before the first step.
    simple(own ? "BEGIN IMMEDIATE" : "SAVEPOINT sorvantik_batch");
    try {
        steps();
        // A refused COMMIT (a deferred constraint, a lock) keeps the transaction open: roll it back too.
        simple(own ? "COMMIT" : "RELEASE sorvantik_batch");
    } catch (...) {
        if (own) {
            // The result is ignored: SQLite may already have rolled back by itself, and the first
            // error is the one to pass on.
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        } else {
            // ROLLBACK TO undoes the work but leaves the savepoint on the stack; RELEASE removes
            // it.
            sqlite3_exec(m_db, "ROLLBACK TO sorvantik_batch; RELEASE sorvantik_batch", nullptr, nullptr, nullptr);
        }
        throw;
    }
}

void SqliteSession::executeBatch(const QList<SqlStatement>& statements)
{
    atomically([&] {
        for (const SqlStatement& statement : statements) {
            execute(statement, false);
        }
    });
}

// Sums the changes over the rows: three runs that change 1, 0 and 2 records give 3. An empty list
// still compiles the statement and returns 0.
qint64 SqliteSession::executeRows(const SqlStatement& statement, const QList<QList<SqlValue>>& rows)
{
    if (!m_db) {
        throw StateError(QStringLiteral("Die Datenbankverbindung ist nicht geöffnet."));
    }
    qint64 changes = 0;
    atomically([&] {
        Prepared scratch;
        bool moreFollows = false;
        Prepared* prepared = prepare(statement, scratch, moreFollows);
        if (moreFollows || !prepared->statement) {
            sqlite3_finalize(scratch.statement);
            throw ArgumentError(QStringLiteral("Parameter sind nur bei einer einzelnen Anweisung erlaubt."));
        }
        // The one prepared statement serves every row; one that is not cached is finalised after them.
        Prepared shared = *prepared;
        // Keeps the Reset in runPrepared() from finalising the handle after the first row.
        shared.cached = true;
        try {
            for (const QList<SqlValue>& args : rows) {
                StatementResult result;
                runPrepared(shared, statement, args, &result);
                changes += result.changes;
            }
        } catch (...) {
            sqlite3_finalize(scratch.statement);
            throw;
        }
        sqlite3_finalize(scratch.statement);
    });
    return changes;
}

bool SqliteSession::inTransaction() const
{
    return m_db && sqlite3_get_autocommit(m_db) == 0;
}

QSet<QString> SqliteSession::takeCommittedTables(RowChanges* rows)
{
    // Inside a transaction nothing is handed out, since a rollback could still undo it; the names
    // stay for the first call after the commit. `rows` is then left untouched.
    if (inTransaction() || m_writtenTables.isEmpty()) {
        return {};
    }
    // Points into m_writtenRows, which is about to be emptied; the next noteWrite() looks its
    // table up again.
    m_lastRows = nullptr;
    if (rows) {
        *rows = std::exchange(m_writtenRows, {});
    } else {
        m_writtenRows.clear();
    }
    return std::exchange(m_writtenTables, {});
}

void SqliteSession::noteWrite(int, const char* table, qint64 rowid)
{
    if (isInternalTable(table)) {
        return;
    }
    // Bulk writes hit the same table row after row; skip the set insert for those.
    if (m_writtenTables.isEmpty() || !m_lastRows || m_lastWritten != table) {
        m_lastWritten = table;
        const QString name = QString::fromUtf8(table);
        m_writtenTables.insert(name);
        m_lastRows = &m_writtenRows[name];
    }
    TableRowChanges& rows = *m_lastRows;
    if (rows.whole) {
        return;
    }
    // The 64th rowid is still named; the 65th write marks the whole table as changed and drops the
    // list. Repeated writes to one row count each time.
    if (rows.rowids.size() >= kNamedRowsPerTable) {
        rows.whole = true;
        rows.rowids.clear();
        return;
    }
    rows.rowids.append(rowid);
}

void SqliteSession::noteRead(const char* table)
{
    if (m_collectReads && !isInternalTable(table)) {
        m_collectReads->insert(QString::fromUtf8(table));
    }
}

// Drops what was noted, so that a later takeCommittedTables() does not report undone writes as
// committed.
void SqliteSession::noteRollback()
{
    m_writtenTables.clear();
    m_writtenRows.clear();
    m_lastRows = nullptr;
}

}  // namespace sorvantik
