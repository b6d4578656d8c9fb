/*
 * Decides whether a file is a complete, undamaged database with the app's own schema, and answers
 * with a short German reason or with none when it passes. The expected schema comes from
 * currentSchemaRows, which opens a fresh database in a temporary folder and reads it with the same
 * query that is later run on the candidate. Callers hand those rows to checkBackupFile, which runs
 * the checks on a worker thread. The reference rows are kept for the life of the process once they
 * have been read.
 */
#include "app/core/services/backup/backup_file_check.h"

#include "app/core/database/app_database.h"
#include "packages/core/app_error.h"

#include <QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <QtConcurrentRun>

#include <sqlite3.h>

#include <memory>

namespace sorvantik {

namespace {

using Handle = std::unique_ptr<sqlite3, decltype(&sqlite3_close_v2)>;

// Read-only, nothing replayed into the file, no code of the file's schema trusted.
Handle openUntrusted(const QString& path)
{
    sqlite3* db = nullptr;
    // Percent-encoding keeps characters of the path from being read as URI syntax: "a?b" becomes
    // "a%3Fb", while slashes stay. With immutable=1 SQLite takes no locks and ignores a
    // write-ahead log.
    const QByteArray uri = QByteArray("file:") + QUrl::toPercentEncoding(path, "/") + "?mode=ro&immutable=1";
    const int opened = sqlite3_open_v2(uri.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    // Owned before the result is looked at, because SQLite usually hands out a handle even when
    // opening fails, and it must be closed.
    Handle handle(db, &sqlite3_close_v2);
    if (opened != SQLITE_OK) {
        throw StateError(QStringLiteral("Die Datei lässt sich nicht als Datenbank öffnen"));
    }
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    return handle;
}

// Every row of the statement as texts (NULL as a null QString); throws when it cannot run.
QList<QStringList> rowsOf(sqlite3* db, const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        // Copied before finalizing, as the text belongs to the connection and later calls may
        // overwrite it.
        const QString message = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(statement);
        throw StateError(message);
    }
    QList<QStringList> rows;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        QStringList row;
        for (int i = 0; i < sqlite3_column_count(statement); ++i) {
            // The pointer is valid only until the next step or finalize; fromUtf8 makes a copy.
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
            row.append(text != nullptr ? QString::fromUtf8(text) : QString());
        }
        rows.append(row);
    }
    const QString message = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(statement);
    if (step != SQLITE_DONE) {
        throw StateError(message);
    }
    return rows;
}

SchemaRows schemaOf(sqlite3* db)
{
    // Statistics tables are left out because ANALYZE can add them to a database without a change
    // of schema. The escape makes the underscore literal, and the sorting makes the result
    // independent of creation order.
    return rowsOf(db, "SELECT type, name, tbl_name, sql FROM sqlite_schema "
                      "WHERE NOT (type = 'table' AND name LIKE 'sqlite\\_stat%' ESCAPE '\\') ORDER BY type, name");
}

std::optional<QString> check(const QString& path, const SchemaRows& expected)
{
    const qint64 size = QFileInfo(path).size();
    if (size > kMaxBackupBytes) {
        return QStringLiteral("zu groß");
    }
    try {
        const Handle db = openUntrusted(path);
        // A missing row or unreadable number becomes 0 and is rejected below. With pages of 4096
        // bytes and a count of 10 the file must have exactly 40960 bytes, so a copy cut short at
        // 40000 is "unvollständig".
        const qint64 pageSize = rowsOf(db.get(), "PRAGMA page_size").value(0).value(0).toLongLong();
        const qint64 pages = rowsOf(db.get(), "PRAGMA page_count").value(0).value(0).toLongLong();
        if (pageSize <= 0 || pages <= 0 || pageSize * pages != size) {
            return QStringLiteral("unvollständig");
        }
        // Compares the SQL text too, so a table declared with different wording counts as foreign.
        if (schemaOf(db.get()) != expected) {
            return QStringLiteral("fremdes Schema");
        }
        // A sound database gives the single row "ok"; problems come as other rows.
        if (rowsOf(db.get(), "PRAGMA quick_check") != QList<QStringList>{{QStringLiteral("ok")}}) {
            return QStringLiteral("beschädigt");
        }
        // Needed as well, since quick_check does not look at foreign keys. Each violation is one
        // row.
        if (!rowsOf(db.get(), "PRAGMA foreign_key_check").isEmpty()) {
            return QStringLiteral("verwaiste Verweise");
        }
    } catch (const StateError& e) {
        return QStringLiteral("unlesbar: ") + e.message();
    }
    return std::nullopt;
}

// The rows are made once. Handed out as a copy: GCC 12 moves from the operand of co_return, which
// emptied a cache returned directly.
SchemaRows& madeSchemaRows()
{
    static SchemaRows rows;
    return rows;
}

}  // namespace

QCoro::Task<SchemaRows> currentSchemaRows()
{
    // Empty means not made yet; a failed attempt stores nothing, so the next call tries again.
    if (!madeSchemaRows().isEmpty()) {
        const SchemaRows copy = madeSchemaRows();
        co_return copy;
    }
    QTemporaryDir folder;
    if (!folder.isValid()) {
        throw StateError(QStringLiteral("Kein Ordner für die Vergleichsdatenbank"));
    }
    const QString path = QDir(folder.path()).filePath(QStringLiteral("schema.sqlite"));
    {
        const std::unique_ptr<AppDatabase> fresh = AppDatabase::detached(path);
        // A handler cannot contain co_await, so the error is kept and rethrown after the database
        // has been closed.
        std::exception_ptr failure;
        try {
            co_await fresh->ensureOpen();
        } catch (...) {
            failure = std::current_exception();
        }
        // Must come before the reading below, which would miss anything still held in a
        // write-ahead log.
        co_await fresh->close();
        if (failure) {
            std::rethrow_exception(failure);
        }
    }
    // The temporary handle lives until the full expression ends, so the connection stays open
    // during the query. The folder outlasts the await because it belongs to this coroutine.
    auto reading = QtConcurrent::run([path] { return schemaOf(openUntrusted(path).get()); });
    const SchemaRows rows = co_await reading;
    madeSchemaRows() = rows;
    co_return rows;
}

// The parameters are taken by value, so they stay valid while the coroutine is suspended.
QCoro::Task<std::optional<QString>> checkBackupFile(QString path, SchemaRows expected)
{
    // QtConcurrent would hand our errors over as QUnhandledException; carry them across instead.
    auto work = QtConcurrent::run([path, expected]() -> std::pair<std::optional<QString>, std::exception_ptr> {
        try {
            return {check(path, expected), nullptr};
        } catch (...) {
            // A StateError raised while the database is read has already become a verdict in
            // check; this carries whatever else was thrown.
            return {std::nullopt, std::current_exception()};
        }
    });
    const auto [verdict, error] = co_await work;
    if (error) {
        std::rethrow_exception(error);
    }
    co_return verdict;
}

}  // namespace sorvantik
