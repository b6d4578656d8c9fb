#include "app/core/database/connection/native.h"

#include "app/core/database/app_database.h"
#include "app/core/database/connection/connection_slot.h"
#include "app/core/database/connection/db_connection.h"
#include "packages/core/app_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtEndian>

#include <filesystem>
#include <system_error>

namespace sorvantik {

namespace {

// The nine base names that belong to the database, compared case-sensitively.
bool isDatabaseFile(const QString& baseName)
{
    const QString base = databaseFileName();
    if (!baseName.startsWith(base)) {
        return false;
    }
    const QStringView rest = QStringView(baseName).mid(base.size());
    static const QStringList ownEndings{QString(), QStringLiteral("-wal"), QStringLiteral("-shm"),
                                        QStringLiteral("-journal"), QStringLiteral(".pre-restore")};
    static const QStringList incomingEndings{QStringLiteral(".incoming"), QStringLiteral(".incoming-wal"),
                                             QStringLiteral(".incoming-shm"), QStringLiteral(".incoming-journal")};
    return ownEndings.contains(rest) || incomingEndings.contains(rest);
}

// Files and links in the folder (dangling ones too), no folders.
QFileInfoList fileEntries(const QString& folder)
{
    return QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
}

// An SQLite file whose header carries our application id. The header is read directly, so a
// foreign file is never opened by SQLite (which could replay a journal into it).
bool isOurDatabase(const QString& path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray header = file.read(72);
    return header.size() == 72 && header.startsWith(QByteArray("SQLite format 3\0", 16))
           && qFromBigEndian<quint32>(header.constData() + 68) == quint32(AppDatabase::applicationId);
}

// False when the file was already gone; any other failure throws.
bool removeFile(const QString& path)
{
    std::error_code error;
    const bool removed = std::filesystem::remove(std::filesystem::path(path.toStdString()), error);
    if (error) {
        throw StateError(QStringLiteral("Datei konnte nicht gelöscht werden (%1): %2")
                             .arg(QFileInfo(path).fileName(), QString::fromStdString(error.message())));
    }
    return removed;
}

}  // namespace

QString databaseFileName()
{
    return QStringLiteral("sorvantik_v2.sqlite");
}

QString documentsFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (folder.isEmpty()) {
        throw StateError(QStringLiteral("Das System nennt keinen Datenordner für die App."));
    }
    if (!QDir().mkpath(folder)) {
        throw StateError(QStringLiteral("Der Datenordner „%1“ kann nicht angelegt werden. Prüfe die Zugriffsrechte "
                                        "und ob das Laufwerk schreibgeschützt eingebunden ist.")
                             .arg(QDir::toNativeSeparators(folder)));
    }
    // The folder holds the teacher's data: nobody else may list or open it.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return folder;
}

QString databaseFilePath()
{
    return QDir(documentsFolder()).filePath(databaseFileName());
}

std::shared_ptr<DbConnection> openDatabaseFile(const QString& path)
{
    return DbConnection::forFile(path);
}

QCoro::Task<bool> localDatabaseExists()
{
    co_return QFileInfo(databaseFilePath()).isFile();
}

QCoro::Task<void> deleteLocalDatabase(std::shared_ptr<ConnectionSlot> slot)
{
    const QString folder = documentsFolder();
    // Close first: the old worker would otherwise go on writing into the deleted file, and a new
    // connection could open the path while it still does.
    if (const auto connection = slot->current()) {
        co_await connection->close();
    }
    deleteDatabaseFilesIn(folder);
    assertDatabaseRemoved(folder);
    slot->forget();
}

QCoro::Task<bool> discardRestoreLeftovers()
{
    co_return discardRestoreLeftoversIn(documentsFolder());
}

void deleteDatabaseFilesIn(const QString& folder)
{
    for (const QFileInfo& file : fileEntries(folder)) {
        if (!isDatabaseFile(file.fileName())) {
            continue;
        }
        // A link under our name: the database it names holds the data (SQLite follows the link and
        // keeps its side files next to the target), so that goes too when it is ours.
        if (file.isSymLink()) {
            const QString target = file.canonicalFilePath();
            if (!target.isEmpty() && isOurDatabase(target)) {
                for (const char* ending : {"-wal", "-shm", "-journal"}) {
                    removeFile(target + QLatin1String(ending));
                }
                removeFile(target);
            }
        }
        removeFile(file.absoluteFilePath());
    }
}

QStringList remainingDatabaseFiles(const QString& folder)
{
    QStringList names;
    for (const QFileInfo& file : fileEntries(folder)) {
        if (isDatabaseFile(file.fileName())) {
            names.append(file.fileName());
        }
    }
    return names;
}

void assertDatabaseRemoved(const QString& folder)
{
    const QStringList remaining = remainingDatabaseFiles(folder);
    if (!remaining.isEmpty()) {
        throw StateError(QStringLiteral("Lokale Datenbank nicht entfernt – es liegen noch: ")
                         + remaining.join(QStringLiteral(", ")));
    }
}

bool discardRestoreLeftoversIn(const QString& folder)
{
    const QString database = QDir(folder).filePath(databaseFileName());
    const QString incoming = database + QStringLiteral(".incoming");
    const bool incomingExisted = QFileInfo::exists(incoming);
    const QStringList leftovers{incoming + QStringLiteral("-wal"), incoming + QStringLiteral("-shm"),
                                incoming + QStringLiteral("-journal"), database + QStringLiteral(".pre-restore"),
                                incoming};
    for (const QString& path : leftovers) {
        if (QFileInfo::exists(path)) {
            removeFile(path);
        }
    }
    return incomingExisted;
}

}  // namespace sorvantik
