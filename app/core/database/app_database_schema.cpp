#include "app/core/database/app_database_schema.h"

#include "app/core/database/app_database.h"
#include "app/core/database/connection/db_connection.h"
#include "app/core/database/connection/sqlite_exception.h"
#include "app/core/database/database_file_errors.h"

#include <sqlite3.h>
#include "app/core/database/write/readonly_guard_triggers.h"
#include "app/core/database/schema_entities.h"
#include "app/core/database/schema_wall_error.h"
#include "app/core/database/sync_triggers.h"

#include <QSet>

#include <algorithm>
#include <functional>
#include <map>

namespace sorvantik {

namespace {

using UpgradeStep = std::function<QCoro::Task<void>(AppDatabase&, DbScope&)>;

// Upgrade steps by target version. Empty: every stored version other than 0 and 17 meets the wall.
const std::map<int, UpgradeStep>& migrationSteps()
{
    static const std::map<int, UpgradeStep> steps;
    return steps;
}

struct ViolationCount
{
    QString key;
    int count = 0;
};

// PRAGMA foreign_key_check counted per key "table (parent)", keys in the order the check reports them.
QCoro::Task<QList<ViolationCount>> foreignKeyViolations(const DbScope& scope)
{
    const SqlRows rows = co_await scope.select(QStringLiteral("PRAGMA foreign_key_check"));
    QList<ViolationCount> counts;
    for (const SqlRow& row : rows) {
        const QString key = row.text(QStringLiteral("table")) + QStringLiteral(" (")
                            + row.text(QStringLiteral("parent")) + QLatin1Char(')');
        auto it = std::find_if(counts.begin(), counts.end(), [&](const ViolationCount& c) { return c.key == key; });
        if (it == counts.end()) {
            counts.append({key, 1});
        } else {
            ++it->count;
        }
    }
    co_return counts;
}

// The keys whose count grew; a key missing before counts 0.
QStringList grownViolations(const QList<ViolationCount>& before, const QList<ViolationCount>& after)
{
    QStringList grown;
    for (const ViolationCount& now : after) {
        const auto earlier =
            std::find_if(before.begin(), before.end(), [&](const ViolationCount& c) { return c.key == now.key; });
        if (now.count > (earlier == before.end() ? 0 : earlier->count)) {
            grown.append(now.key);
        }
    }
    return grown;
}

// Foreign keys off (SQLite ignores the pragma inside a transaction), then one transaction around the
// body that fails when the body made new foreign-key violations, and sets the schema version.
template<typename Body>
QCoro::Task<void> inSchemaTransaction(DbScope& scope, Body body)
{
    co_await scope.execute(QStringLiteral("PRAGMA foreign_keys = OFF"));
    auto guarded = [&body](DbScope& inner) -> QCoro::Task<void> {
        const auto before = co_await foreignKeyViolations(inner);
        co_await body(inner);
        const auto after = co_await foreignKeyViolations(inner);
        const QStringList grown = grownViolations(before, after);
        if (!grown.isEmpty()) {
            throw StateError(QStringLiteral("Das Anlegen oder die Treppe verletzt neu einen Fremdschlüssel: ")
                             + grown.join(QStringLiteral(", ")));
        }
        co_await inner.execute(QStringLiteral("PRAGMA user_version = %1").arg(AppDatabase::schemaVersion));
    };
    co_await scope.database().transaction(scope, guarded);
}

// A file at version 0 may hold the empty tables of a creation that did not finish; they are dropped.
// Data in any table (beyond the seed rows of sync_context and sync_hlc) refuses the file.
QCoro::Task<void> discardInterruptedCreation(const DbScope& scope)
{
    const SqlRows entities = co_await scope.select(QStringLiteral(
        "SELECT type, name FROM sqlite_master WHERE type IN ('table', 'view') AND name NOT LIKE 'sqlite_%'"));
    if (entities.isEmpty()) {
        co_return;
    }
    for (const SqlRow& entity : entities) {
        if (entity.text(QStringLiteral("type")) != QLatin1String("table")) {
            continue;
        }
        const QString name = entity.text(QStringLiteral("name"));
        const SqlRows count =
            co_await scope.select(QStringLiteral("SELECT COUNT(*) AS c FROM ") + quoteIdentifier(name));
        const qint64 rows = count.first().integer(QStringLiteral("c"));
        const bool seedTable = name == QLatin1String("sync_context") || name == QLatin1String("sync_hlc");
        if (rows > (seedTable ? 1 : 0)) {
            throw StateError(QStringLiteral("Eine Datenbank der Version 0 enthält Daten (") + name
                             + QStringLiteral("); sie wird nicht verworfen."));
        }
    }
    for (const SqlRow& entity : entities) {
        if (entity.text(QStringLiteral("type")) == QLatin1String("view")) {
            co_await scope.execute(QStringLiteral("DROP VIEW IF EXISTS ")
                                   + quoteIdentifier(entity.text(QStringLiteral("name"))));
        }
    }
    for (const SqlRow& entity : entities) {
        if (entity.text(QStringLiteral("type")) == QLatin1String("table")) {
            co_await scope.execute(QStringLiteral("DROP TABLE IF EXISTS ")
                                   + quoteIdentifier(entity.text(QStringLiteral("name"))));
        }
    }
}

enum class FileVerdict { ours, foreign, damaged };

// Address space, not memory: the first GiB of the file is mapped while it is checked.
constexpr qint64 kCheckMapBytes = qint64(1) << 30;

// Reads only: nothing is written to a file before it proved to be ours and whole.
QCoro::Task<FileVerdict> judgeFile(const DbScope& scope)
{
    std::exception_ptr failure;
    bool whole = false;
    try {
        const SqlRows id = co_await scope.select(QStringLiteral("PRAGMA application_id"));
        const qint64 applicationId = id.first().integer(QStringLiteral("application_id"));
        const SqlRows version = co_await scope.select(QStringLiteral("PRAGMA user_version"));
        const qint64 stored = version.first().integer(QStringLiteral("user_version"));
        // Another program's mark on a file that a schema step would touch (create, upgrade, the wall's
        // reset); at our own version only the opening steps run, and they change no table.
        if (applicationId != 0 && applicationId != AppDatabase::applicationId && stored != AppDatabase::schemaVersion) {
            co_return FileVerdict::foreign;
        }
        // Our version number without our tables: another program's file, not a fault of ours.
        if (applicationId != AppDatabase::applicationId && stored == AppDatabase::schemaVersion) {
            const SqlRows tables =
                co_await scope.select(QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table', 'view')"));
            QSet<QString> present;
            for (const SqlRow& table : tables) {
                present.insert(table.text(QStringLiteral("name")));
            }
            for (const SchemaEntity& entity : allSchemaEntities()) {
                if (!present.contains(entity.name)) {
                    co_return FileVerdict::foreign;
                }
            }
        }
        // The check reads the whole file once: mapped, its pages are read in place instead of being
        // copied into the page cache (a third of its time on a large file, at sign-in beside the
        // key derivation). Statements afterwards read as before.
        co_await scope.select(QStringLiteral("PRAGMA mmap_size = %1").arg(kCheckMapBytes));
        try {
            const SqlRows check = co_await scope.select(QStringLiteral("PRAGMA quick_check"));
            whole = check.size() == 1 && check.first().text(QStringLiteral("quick_check")) == QLatin1String("ok");
        } catch (...) {
            failure = std::current_exception();
        }
        co_await scope.select(QStringLiteral("PRAGMA mmap_size = 0"));
        if (failure) {
            std::rethrow_exception(failure);
        }
        co_return whole ? FileVerdict::ours : FileVerdict::damaged;
    } catch (const SqliteException& error) {
        const int code = error.primaryCode();
        if (code != SQLITE_CORRUPT && code != SQLITE_NOTADB) {
            throw;
        }
    }
    co_return FileVerdict::damaged;
}

}  // namespace

QCoro::Task<void> AppDatabaseSchema::migration(AppDatabase& database, DbScope& scope)
{
    const QPointer<AppDatabase> alive(&database);
    const QString file = database.connection().path();
    const FileVerdict verdict = co_await judgeFile(scope);
    if (verdict == FileVerdict::foreign) {
        throw ForeignDatabaseError(file);
    }
    if (verdict == FileVerdict::damaged) {
        if (alive) {
            alive->health().markFault(LocalDbFault::damaged);
        }
        throw DatabaseDamagedError(file);
    }
    const SqlRows version = co_await scope.select(QStringLiteral("PRAGMA user_version"));
    const qint64 stored = version.first().integer(QStringLiteral("user_version"));
    try {
        if (stored == 0) {
            auto create = [](DbScope& inner) { return onCreate(inner.database(), inner); };
            co_await inSchemaTransaction(scope, create);
        } else if (stored != AppDatabase::schemaVersion) {
            auto upgrade = [stored](DbScope& inner) {
                return onUpgrade(inner.database(), inner, stored, AppDatabase::schemaVersion);
            };
            co_await inSchemaTransaction(scope, upgrade);
        }
    } catch (const SchemaWallError&) {
        if (alive) {
            alive->health().markFault();
        }
        throw;
    }
    co_await beforeOpen(scope);
}

QCoro::Task<void> AppDatabaseSchema::onCreate(AppDatabase&, DbScope& scope)
{
    co_await discardInterruptedCreation(scope);
    // One trip to the worker for the whole creation.
    QList<SqlStatement> creation;
    for (const SchemaEntity& entity : allSchemaEntities()) {
        creation.append(SqlStatement(StatementKind::custom, entity.createStatement));
    }
    creation.append(SqlStatement(StatementKind::custom, QStringLiteral("ALTER TABLE sync_context ADD COLUMN "
                                                                       "is_readonly INTEGER NOT NULL DEFAULT 0")));
    creation.append(
        SqlStatement(StatementKind::insert, QStringLiteral("INSERT INTO sync_context (is_syncing) VALUES (0)")));
    creation.append(SqlStatement(StatementKind::insert,
                                 QStringLiteral("INSERT INTO sync_hlc (id, wall_us, counter, offset_us, seen_wall_us, "
                                                "seen_counter) VALUES (1, 0, 0, 0, 0, 0)")));
    auto created = scope.batch(std::move(creation));
    co_await created;
    co_await createSyncTriggers(scope);
    co_await createReadonlyGuardTriggers(scope);
    co_await createIndexes(scope);
}

QCoro::Task<void> AppDatabaseSchema::onUpgrade(AppDatabase& database, DbScope& scope, qint64 from, int to)
{
    if (from < AppDatabase::schemaVersion || to < from) {
        throw SchemaWallError(AppDatabase::schemaVersion, from);
    }
    for (qint64 version = from + 1; version <= to; ++version) {
        const auto step = migrationSteps().find(int(version));
        if (step == migrationSteps().end()) {
            throw SchemaWallError(AppDatabase::schemaVersion, from);
        }
        co_await step->second(database, scope);
    }
    co_await createSyncTriggers(scope);
    co_await createReadonlyGuardTriggers(scope);
    co_await createIndexes(scope);
}

QCoro::Task<void> AppDatabaseSchema::beforeOpen(const DbScope& scope)
{
    co_await scope.execute(QStringLiteral("PRAGMA foreign_keys = ON"));
    co_await scope.update(QStringLiteral("UPDATE sync_context SET is_syncing = 0"));
    const SqlRows id = co_await scope.select(QStringLiteral("PRAGMA application_id"));
    if (id.first().integer(QStringLiteral("application_id")) == 0) {
        co_await scope.execute(QStringLiteral("PRAGMA application_id = %1").arg(AppDatabase::applicationId));
    }
}

QCoro::Task<void> AppDatabaseSchema::createIndexes(const SqlExecutor& executor)
{
    QList<SqlStatement> statements;
    for (const IndexDefinition& index : allIndexes()) {
        statements.append(SqlStatement(StatementKind::custom, index.statement));
    }
    auto created = executor.batch(std::move(statements));
    co_await created;
}

}  // namespace sorvantik
