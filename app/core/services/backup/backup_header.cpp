/*
 * Decides from a file's first bytes alone whether a restore may go on with it. readBackupHeader
 * turns a path into two numbers or into NotSqliteHeader, and headerRefusal maps either to a
 * refusal or to none.
 */
#include "app/core/services/backup/backup_header.h"

#include "app/core/database/app_database.h"

#include <QFile>
#include <QtEndian>

namespace sorvantik {

namespace {

constexpr qint64 kHeaderBytes = 100;

qint32 bigEndianAt(const QByteArray& bytes, int offset)
{
    return qFromBigEndian<qint32>(bytes.constData() + offset);
}

}  // namespace

BackupHeader readBackupHeader(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return NotSqliteHeader{};
    }
    const QByteArray bytes = file.read(kHeaderBytes);
    // The explicit length of 16 keeps the magic text's closing zero byte in the comparison.
    if (bytes.size() < kHeaderBytes || !bytes.startsWith(QByteArray("SQLite format 3\0", 16))) {
        return NotSqliteHeader{};
    }
    // The size check above keeps both four-byte reads inside the buffer; the later one ends at
    // byte 72.
    return SqliteHeader{.applicationId = bigEndianAt(bytes, 68), .schemaVersion = bigEndianAt(bytes, 60)};
}

std::optional<BackupResult> headerRefusal(const BackupHeader& header)
{
    const auto* sqlite = std::get_if<SqliteHeader>(&header);
    if (sqlite == nullptr) {
        return BackupResult::notABackup;
    }
    const int current = AppDatabase::schemaVersion;
    if (sqlite->applicationId == AppDatabase::applicationId) {
        // Were current 7, a stamped 6 would be too old, 8 too new, and only 7 would pass.
        if (sqlite->schemaVersion < current) {
            return BackupResult::tooOld;
        }
        if (sqlite->schemaVersion > current) {
            return BackupResult::tooNew;
        }
        return std::nullopt;
    }
    // Files of the years before the application id was stamped.
    if (sqlite->applicationId == 0 && sqlite->schemaVersion >= 1 && sqlite->schemaVersion < current) {
        return BackupResult::tooOld;
    }
    return BackupResult::notABackup;
}

}  // namespace sorvantik
