/*
 * Checks on a pool thread whether a file starts with SQLite's header and, if so, reads two numbers
 * through a short-lived handle of its own. An unreadable file is an error; one that is no
 * database, or that SQLite cannot open, is a normal result with the numbers left empty.
 */
#include "app/core/database/connection/database_file_probe.h"

#include "app/core/database/connection/sqlite_exception.h"
#include "packages/core/app_error.h"

#include <QFile>
#include <QUrl>
#include <QCoroFuture>
#include <QtConcurrentRun>

#include <sqlite3.h>

#include <exception>
#include <utility>

namespace sorvantik {

namespace {

DatabaseFileProbe probe(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw StateError(QStringLiteral("Die Datei kann nicht gelesen werden: ") + file.errorString());
    }
    DatabaseFileProbe result;
    // The length 16 counts the closing zero byte; a shorter or empty file yields fewer bytes and
    // compares unequal.
    result.sqliteHeader = file.read(16) == QByteArray("SQLite format 3\0", 16);
    file.close();
    if (!result.sqliteHeader) {
        return result;
    }
    // Encoding keeps a ? or # from ending the path early: a?b.db goes in as a%3Fb.db.
    sqlite3* db = nullptr;
    // Read-only, and no journal is created or replayed into the file.
    const QByteArray uri = QByteArray("file:") + QUrl::toPercentEncoding(path, "/") + "?mode=ro&immutable=1";
    if (sqlite3_open_v2(uri.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) != SQLITE_OK) {
        // A failed open can still leave a handle to release; closing null does nothing.
        sqlite3_close_v2(db);
        return result;
    }
    // Empty when the statement fails or gives no row, which stays distinct from a stored 0.
    auto pragma = [db](const char* sql) -> std::optional<qint64> {
        sqlite3_stmt* statement = nullptr;
        std::optional<qint64> value;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK
            && sqlite3_step(statement) == SQLITE_ROW) {
            value = sqlite3_column_int64(statement, 0);
        }
        sqlite3_finalize(statement);
        return value;
    };
    result.applicationId = pragma("PRAGMA application_id");
    result.userVersion = pragma("PRAGMA user_version");
    sqlite3_close_v2(db);
    return result;
}

}  // namespace

QCoro::Task<DatabaseFileProbe> probeDatabaseFile(QString path)
{
    // QtConcurrent would hand our errors over as QUnhandledException; carry them across instead.
    auto work = QtConcurrent::run([path]() -> std::pair<DatabaseFileProbe, std::exception_ptr> {
        try {
            return {probe(path), nullptr};
        } catch (...) {
            return {DatabaseFileProbe(), std::current_exception()};
        }
    });
    const auto [result, error] = co_await work;
    if (error) {
        std::rethrow_exception(error);
    }
    co_return result;
}

}  // namespace sorvantik
