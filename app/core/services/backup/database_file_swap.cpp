/*
 * Puts a prepared database copy in the place of the live database file and reports named steps to
 * an observer on the way. settleIncomingCopy first brings the copy to rest on the disk;
 * replaceDatabaseFile then empties the live log, closes the connections, clears the side files and
 * renames the copy over the target. The order carries the guarantee: old content is folded into
 * the main file before its log goes, and the log goes before the new file arrives.
 */
#include "app/core/services/backup/database_file_swap.h"

#include "app/core/database/app_database.h"
#include "app/core/database/connection/connection_slot.h"
#include "app/core/database/connection/db_connection.h"
#include "packages/core/app_error.h"
#include "packages/observability/app_logger.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace sorvantik {

namespace {

RestoreStepObserver& observer()
{
    static RestoreStepObserver current;
    return current;
}

// heldSideFile leaves out "-shm": it is only SQLite's index over the log and is rebuilt from it,
// so its size says nothing about unsaved data.
const char* const kSideEndings[] = {"-wal", "-shm", "-journal"};

void failWith(const QString& what, int error)
{
    throw StateError(what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error)));
}

void syncPath(const QString& path, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0) {
        failWith(QStringLiteral("Öffnen zum Sichern scheiterte"), errno);
    }
    const int synced = ::fsync(fd);
    // Kept at once, because close() may overwrite errno before the failure is reported.
    const int error = errno;
    ::close(fd);
    if (synced != 0) {
        failWith(QStringLiteral("Sichern auf die Platte scheiterte"), error);
    }
}

// A log or journal that still holds pages after the close: its content is data.
QString heldSideFile(const QString& database)
{
    for (const char* ending : {"-wal", "-journal"}) {
        const QFileInfo side(database + QLatin1String(ending));
        if (side.exists() && side.size() > 0) {
            return side.fileName();
        }
    }
    return {};
}

// Deletes without looking at sizes, so callers ask heldSideFile first. A missing file is fine; one
// that cannot be deleted throws, since SQLite would pair it with the next database of that name.
void removeSideFiles(const QString& database)
{
    for (const char* ending : kSideEndings) {
        const QString side = database + QLatin1String(ending);
        if (QFileInfo::exists(side) && !QFile::remove(side)) {
            throw StateError(QStringLiteral("Nebendatei ließ sich nicht löschen: ") + QFileInfo(side).fileName());
        }
    }
}

}  // namespace

void setRestoreStepObserver(RestoreStepObserver next)
{
    observer() = std::move(next);
}

void passRestoreStep(const QString& step)
{
    if (observer()) {
        observer()(step);
    }
}

void settleIncomingCopy(const QString& incoming)
{
    const QString held = heldSideFile(incoming);
    if (!held.isEmpty()) {
        throw StateError(QStringLiteral("Die vorbereitete Kopie ist nicht abgeschlossen: ") + held);
    }
    removeSideFiles(incoming);
    syncPath(incoming, O_RDONLY);
}

QCoro::Task<void> replaceDatabaseFile(AppDatabase& database, ConnectionSlot& slot, QString incoming, QString target)
{
    // The failure is held back so that the slot is forgotten on both paths before the caller hears
    // of it.
    std::exception_ptr failure;
    try {
        // Queued behind every write, and outside any transaction: a log that the close would
        // otherwise have to fold in is folded in now, and it must have gone whole.
        auto checkpointing = database.write([](DbScope& scope) -> QCoro::Task<SqlRows> {
            co_return co_await scope.select(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        });
        const SqlRows checkpoint = co_await std::move(checkpointing);
        // The first column tells whether the checkpoint was blocked: a row starting with 1 throws
        // here, before anything is closed. An empty result passes.
        if (!checkpoint.isEmpty() && checkpoint.first().at(0) != SqlValue(qint64(0))) {
            throw StateError(QStringLiteral("Die Datenbank ließ sich vor dem Tausch nicht abschließen"));
        }
        co_await database.close();
        auto closed = DbConnection::closedEverywhere(target);
        co_await std::move(closed);
        const QString held = heldSideFile(target);
        if (!held.isEmpty()) {
            throw StateError(QStringLiteral("Nach dem Schließen blieb ungesicherter Inhalt: ") + held);
        }
        passRestoreStep(QStringLiteral("gesichert"));
        removeSideFiles(target);
        passRestoreStep(QStringLiteral("geräumt"));
        // A crash just before this line finds the old file complete without its side files,
        // because the checkpoint has already moved their content into it.
        if (::rename(QFile::encodeName(incoming).constData(), QFile::encodeName(target).constData()) != 0) {
            failWith(QStringLiteral("Die Kopie ließ sich nicht an ihren Platz bringen"), errno);
        }
        try {
            // Flushing the folder makes the new directory entry itself durable; flushing the copy
            // covered only its content.
            syncPath(QFileInfo(target).absolutePath(), O_RDONLY | O_DIRECTORY);
        } catch (const StateError&) {
            // The rename stands either way; only its lasting through a power cut is less sure.
            AppLogger::warn(QStringLiteral("Restore: der Ordner ließ sich nicht sichern"), LogArea::backup,
                            std::current_exception());
        }
        passRestoreStep(QStringLiteral("getauscht"));
    } catch (...) {
        failure = std::current_exception();
    }
    slot.forget();
    if (failure) {
        std::rethrow_exception(failure);
    }
}

}  // namespace sorvantik
