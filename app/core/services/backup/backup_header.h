#pragma once

#include "app/core/services/backup/backup_result.h"

#include <QString>

#include <optional>
#include <variant>

namespace sorvantik {

// The first 100 bytes of a candidate file, as far as a restore needs them.
struct SqliteHeader
{
    qint32 applicationId = 0;
    qint32 schemaVersion = 0;
    friend bool operator==(const SqliteHeader&, const SqliteHeader&) = default;
};
// Shorter than a header, or not SQLite's magic text.
struct NotSqliteHeader
{
    friend bool operator==(const NotSqliteHeader&, const NotSqliteHeader&) = default;
};
using BackupHeader = std::variant<SqliteHeader, NotSqliteHeader>;

// Reads only the first 100 bytes; a file that cannot be opened counts as no SQLite file.
BackupHeader readBackupHeader(const QString& path);

// None when the header is one a restore may go on with; otherwise the refusal (notABackup,
// tooOld or tooNew).
std::optional<BackupResult> headerRefusal(const BackupHeader& header);

}  // namespace sorvantik
