#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace sorvantik {

// The largest backup a restore reads; a five-year database is a few dozen megabytes.
inline constexpr qint64 kMaxBackupBytes = qint64(1) << 30;

// The schema rows (type, name, table, sql) of a database, SQLite's statistics tables aside, in
// the order of type and name.
using SchemaRows = QList<QStringList>;

// The schema rows of a fresh database of the current schema; made once per process.
QCoro::Task<SchemaRows> currentSchemaRows();

// Looks at a candidate file without letting it run anything: opened read-only, defensive and with
// its schema untrusted, it must be whole (its pages all there, quick_check "ok", no broken
// reference) and carry exactly the given schema. Runs on a worker. None when it passes, else why
// not (for the log).
QCoro::Task<std::optional<QString>> checkBackupFile(QString path, SchemaRows expected);

}  // namespace sorvantik
