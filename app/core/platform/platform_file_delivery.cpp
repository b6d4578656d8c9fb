/*
 * Saves and picks files by way of working folders under the temporary folder. A save writes its
 * content to the delivery folder, asks for a target in the save panel, lets replaceTarget put the
 * staged file there and then clears the folder. A pick asks in the open panel, copies the chosen
 * file to the pick folder and runs the action on that copy. Both kinds empty their one folder
 * before use, so two flows of the same kind must not overlap; saves and picks each go through a
 * queue of their own for this.
 */
#include "app/core/platform/platform_file_delivery.h"

#include "app/core/platform/file_replace_target.h"
#include "packages/observability/app_logger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>

namespace sorvantik {

namespace {

bool removeFolder(const QString& path)
{
    QDir dir(path);
    // A folder that does not exist counts as removed, so callers can clear without checking first.
    return !dir.exists() || dir.removeRecursively();
}

// Deletes the folder with everything in it; a failure is only logged.
void removeFolderQuietly(const QString& path)
{
    if (!removeFolder(path)) {
        AppLogger::warn(QStringLiteral("Ausliefer-Ordner blieb liegen"), LogArea::delivery,
                        std::make_exception_ptr(StateError(path)));
    }
}

// Files an old release left directly in the temporary folder; the prefix is matched exactly.
const QString kLegacyPattern = QStringLiteral("Sorvantik_*");
// Hidden files are included, folders are not, and case must match: Sorvantik_a.pdf is found,
// sorvantik_a.pdf is not.
constexpr QDir::Filters kLegacyFilter = QDir::Files | QDir::Hidden | QDir::CaseSensitive;

// Creates the folder (if missing) readable and writable by this user alone.
bool makePrivateFolder(const QString& path)
{
    if (!QDir().mkpath(path)) {
        return false;
    }
    // mkpath also succeeds for a folder that already exists, so the permissions are set on each
    // call and not only at creation.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return true;
}

// Removes the folder and makes it again, so leftovers of an interrupted run cannot mix with the
// new file. Throws when either step fails.
QString freshFolder(const QString& path)
{
    if (!removeFolder(path) || !makePrivateFolder(path)) {
        throw FileSystemException(QStringLiteral("Ordner konnte nicht angelegt werden"), errno);
    }
    return path;
}

FileSystemException copyFailure(int osError)
{
    return FileSystemException(QStringLiteral("Kopieren an Ort und Stelle"), osError);
}

// Copies the source to a temporary file beside the target and renames it over the target, so
// the target never holds a half-written file.
void copyInPlace(const QString& source, const QString& target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        throw copyFailure(ENOENT);
    }
    QSaveFile out(target);
    // With the fallback on, QSaveFile would write straight into the target where it cannot create
    // a temporary file beside it. With it off, open fails instead and the target keeps its
    // content.
    out.setDirectWriteFallback(false);
    if (!out.open(QIODevice::WriteOnly)) {
        // An errno of 0 would read as success in the exception, so a fixed error number takes its
        // place.
        throw copyFailure(errno != 0 ? errno : EACCES);
    }
    char buffer[64 * 1024];
    for (;;) {
        // Copying in pieces keeps a large file out of memory. A file of 150 KiB typically takes
        // reads of 64, 64 and 22 KiB, then one that returns 0 and ends the loop.
        const qint64 n = in.read(buffer, sizeof buffer);
        if (n < 0) {
            out.cancelWriting();
            throw copyFailure(EIO);
        }
        if (n == 0) {
            break;
        }
        if (out.write(buffer, n) != n) {
            out.cancelWriting();
            throw copyFailure(ENOSPC);
        }
    }
    // Data still buffered is written out here, so a full disk may show only at this point. Until
    // the commit succeeds, the target has its old content.
    if (!out.commit()) {
        throw copyFailure(errno != 0 ? errno : EIO);
    }
}

// A delivery names a file, never a path: it is joined to the staging folder and must stay in it.
void checkPlainFileName(const QString& fileName)
{
    // The null character is refused because a C string ends there: a name with one in the middle
    // would be cut short in a system call.
    if (fileName.isEmpty() || fileName == QLatin1String(".") || fileName == QLatin1String("..")
        || fileName.contains(QLatin1Char('/')) || fileName.contains(QLatin1Char('\\'))
        || fileName.contains(QChar(u'\0'))) {
        throw ArgumentError(QStringLiteral("Ungültiger Dateiname (nur ein Name ohne Ordner)"),
                            QStringLiteral("fileName"));
    }
}

}  // namespace

QString toString(DeliveryResult result)
{
    switch (result) {
    case DeliveryResult::done:
        return QStringLiteral("DeliveryResult.done");
    case DeliveryResult::cancelled:
        return QStringLiteral("DeliveryResult.cancelled");
    case DeliveryResult::unsupported:
        return QStringLiteral("DeliveryResult.unsupported");
    case DeliveryResult::failed:
        return QStringLiteral("DeliveryResult.failed");
    }
    return {};
}

FileSystemException::FileSystemException(const QString& message, int osError)
    : AppError(message)
    , m_osError(osError)
{
}

PlatformFileDelivery::PlatformFileDelivery(SystemScreens& screens, std::shared_ptr<FilePanels> panels,
                                           const MethodChannelRegistry& channels, QString temporaryFolder,
                                           RenameFunction rename)
    : m_screens(screens)
    , m_panels(std::move(panels))
    , m_replaceChannel(QString::fromLatin1(kReplaceChannel), channels)
    , m_temporaryFolder(std::move(temporaryFolder))
    , m_rename(std::move(rename))
{
}

QString PlatformFileDelivery::defaultTemporaryFolder()
{
    const QString folder =
        QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath(QStringLiteral("tmp"));
    makePrivateFolder(folder);
    return folder;
}

// Answers 0 or the errno, the form replaceTarget expects from its rename function. A rename cannot
// cross file systems (EXDEV), which is one way into the fallbacks there.
int PlatformFileDelivery::posixRename(const QString& source, const QString& target)
{
    return std::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) == 0 ? 0 : errno;
}

QString PlatformFileDelivery::deliveryFolder() const
{
    return QDir(m_temporaryFolder).filePath(QString::fromLatin1(kDeliveryFolder));
}

QString PlatformFileDelivery::pickFolder() const
{
    return QDir(m_temporaryFolder).filePath(QString::fromLatin1(kPickFolder));
}

QCoro::Task<DeliveryResult> PlatformFileDelivery::deliverBytes(ShareAnchor, QByteArray bytes, QString fileName, QString,
                                                               QString)
{
    // The bytes are captured by value because the callback runs later, inside the queued flow.
    // QByteArray shares its data, so the capture does not duplicate the content.
    WriteCallback write = [bytes](QString path) -> QCoro::Task<void> {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
            throw FileSystemException(QStringLiteral("Datei konnte nicht geschrieben werden"), EIO);
        }
        co_return;
    };
    // With true, a failed write is logged and answered as failed, as the interface promises that
    // this method does not throw.
    auto task = save(std::move(fileName), std::move(write), true);
    co_return co_await task;
}

QCoro::Task<DeliveryResult> PlatformFileDelivery::writeAndDeliver(ShareAnchor, QString fileName, QString, QString,
                                                                  WriteCallback write)
{
    // With false, the exception of the caller's callback is passed on after the staging folder has
    // been cleared.
    auto task = save(std::move(fileName), std::move(write), false);
    co_return co_await task;
}

// Works in two phases with different failure rules. Up to the end of the write, reportWriteFailure
// decides between answering failed and rethrowing; from the save panel on, an exception is logged
// and answered as failed whatever the flag says.
QCoro::Task<DeliveryResult> PlatformFileDelivery::save(QString fileName, WriteCallback write, bool reportWriteFailure)
{
    // A coroutine lambda reads its captures from the closure object, which must outlive it. As a
    // named local, the flow stays in this coroutine's frame until the queued task has been
    // awaited.
    std::function<QCoro::Task<DeliveryResult>()> flow = [this, fileName, write,
                                                         reportWriteFailure]() -> QCoro::Task<DeliveryResult> {
        const QString folder = deliveryFolder();
        const QString staged = QDir(folder).filePath(fileName);
        try {
            // Checked before the folder is made or written to: a name such as ../x.pdf would lead
            // out of it. Inside the try, a bad name follows the same failure rule as the write.
            checkPlainFileName(fileName);
            sweepLegacyFiles();
            // A staging folder that cannot be made fails like the write itself.
            freshFolder(folder);
            auto writing = write(staged);
            co_await writing;
        } catch (...) {
            removeFolderQuietly(folder);
            if (!reportWriteFailure) {
                throw;
            }
            AppLogger::error(QStringLiteral("Auslieferung fehlgeschlagen"), LogArea::delivery,
                             std::current_exception());
            co_return DeliveryResult::failed;
        }

        DeliveryResult result = DeliveryResult::done;
        try {
            std::function<QCoro::Task<std::optional<QString>>()> panel = [this, fileName] {
                return m_panels->showSavePanel(fileName);
            };
            auto asking = m_screens.around(panel);
            const std::optional<QString> target = co_await asking;
            if (!target) {
                result = DeliveryResult::cancelled;
            } else {
                auto replacing = replaceTarget(staged, *target);
                co_await replacing;
                // Set only once the replace went through, so a cancelled or failed save keeps the
                // earlier name. It comes from the path chosen in the panel, not from the file a
                // link leads to.
                m_lastSavedName = QFileInfo(*target).fileName();
            }
        } catch (...) {
            AppLogger::error(QStringLiteral("Auslieferung fehlgeschlagen"), LogArea::delivery,
                             std::current_exception());
            result = DeliveryResult::failed;
        }
        // Reached after done, cancelled and failed alike. After a successful rename the staged
        // file has already moved away and only its folder is left to remove.
        removeFolderQuietly(folder);
        co_return result;
    };
    auto queued = m_saves.run(flow);
    co_return co_await queued;
}

// Tries three ways in turn: a rename, the host's replace method, and a copy made by the app. Each
// later way runs only if the one before did not replace the file.
QCoro::Task<void> PlatformFileDelivery::replaceTarget(QString source, QString chosen)
{
    // A link keeps pointing at its file, and a private file stays private.
    const QString target = resolveReplaceTarget(chosen);
    // The mode must be set before the rename, because the staged file then becomes the target and
    // brings its own permission bits along.
    if (const int err = adoptTargetMode(source, target); err != 0) {
        throw FileSystemException(QStringLiteral("Rechte der Zieldatei"), err);
    }
    const int renameError = m_rename(source, target);
    if (renameError == 0) {
        if (const int err = syncParentFolder(target); err != 0) {
            throw FileSystemException(QStringLiteral("Ordner der Zieldatei sichern"), err);
        }
        co_return;
    }
    AppLogger::warn(QStringLiteral("Speichern: Umbenennen ging nicht (errno %1), das System ersetzt").arg(renameError),
                    LogArea::delivery);
    try {
        auto call = m_replaceChannel.invokeMethod(
            QStringLiteral("replace"), {{QStringLiteral("source"), source}, {QStringLiteral("target"), target}});
        const QVariant answer = co_await call;
        // Only this exact answer counts as done; another successful answer leads on to the copy.
        if (answer.typeId() == QMetaType::QString && answer.toString() == QLatin1String("replaced")) {
            co_return;
        }
        AppLogger::warn(QStringLiteral("Speichern: Unbekannte Antwort beim Ersetzen, die App kopiert"),
                        LogArea::delivery);
    } catch (const PlatformException& e) {
        // An error answer or an unserved channel still leaves the copy to try. Other exceptions
        // leave this method, and save answers them as failed.
        AppLogger::warn(
            QStringLiteral("Speichern: Das System ersetzte nicht (%1: %2), die App kopiert").arg(e.code(), e.message()),
            LogArea::delivery);
    } catch (const MissingPluginException&) {
        AppLogger::warn(QStringLiteral("Speichern: Kein Kanal zum Ersetzen, die App kopiert"), LogArea::delivery);
    }
    // This also works where source and target lie on different file systems: the temporary file is
    // made beside the target, so the final rename stays within one.
    copyInPlace(source, target);
}

QCoro::Task<bool> PlatformFileDelivery::pickFile(QStringList extensions, QString label, QStringList, PickAction action)
{
    std::function<QCoro::Task<bool>()> flow = [this, extensions, label, action]() -> QCoro::Task<bool> {
        std::function<QCoro::Task<std::optional<QString>>()> panel = [this, label, extensions] {
            return m_panels->showOpenPanel(label, extensions);
        };
        auto asking = m_screens.around(panel);
        const std::optional<QString> picked = co_await asking;
        if (!picked) {
            co_return false;
        }
        const QString folder = pickFolder();
        QString copy;
        try {
            // Only the last part of the picked path is kept: /home/a/list.csv becomes list.csv in
            // the pick folder.
            copy = QDir(freshFolder(folder)).filePath(QFileInfo(*picked).fileName());
            if (!QFile::copy(*picked, copy)) {
                throw FileSystemException(QStringLiteral("Die gewählte Datei konnte nicht kopiert werden"), EIO);
            }
        } catch (...) {
            // The action never runs after a failed copy, so the folder is cleared here before the
            // exception goes on.
            removeFolderQuietly(folder);
            throw;
        }
        std::exception_ptr failure;
        try {
            auto acting = action(copy);
            co_await acting;
        } catch (...) {
            // Held back rather than thrown on at once, so that the clean-up below comes first and
            // the caller still receives the action's own exception.
            failure = std::current_exception();
        }
        if (QFileInfo(copy).absoluteFilePath() != QFileInfo(*picked).absoluteFilePath()) {
            removeFolderQuietly(folder);
        }
        if (failure) {
            std::rethrow_exception(failure);
        }
        co_return true;
    };
    auto queued = m_picks.run(flow);
    co_return co_await queued;
}

// Clears both folders directly instead of queueing behind a running save or pick. The first folder
// that stays behind ends the call with a StateError, before the later steps run.
QCoro::Task<void> PlatformFileDelivery::discardDeliveries()
{
    const std::pair<QString, const SerialQueue*> folders[] = {
        {deliveryFolder(), &m_saves},
        {pickFolder(), &m_picks},
    };
    for (const auto& [folder, queue] : folders) {
        // A running save or pick may just have created its folder again: that is not an error.
        if (!removeFolder(folder) || (QDir(folder).exists() && !queue->busy())) {
            throw StateError(QStringLiteral("Ausliefer-Dateien blieben liegen (%1)").arg(QFileInfo(folder).fileName()));
        }
    }
    sweepLegacyFiles();
    // The sweep only logs what it cannot delete, so a second look at the folder decides whether
    // the call fails.
    if (legacyFilesRemain()) {
        throw StateError(QStringLiteral("Ausliefer-Dateien von 1.3 blieben liegen"));
    }
    co_return;
}

QCoro::Task<void> PlatformFileDelivery::discardStalePicks()
{
    // Goes through the pick queue, unlike discardDeliveries, so it does not take the copy from an
    // action still at work. A failure is logged and not thrown.
    std::function<QCoro::Task<void>()> flow = [this]() -> QCoro::Task<void> {
        if (!removeFolder(pickFolder())) {
            AppLogger::error(QStringLiteral("Kopien einer Wahl blieben beim Start liegen"), LogArea::delivery,
                             std::make_exception_ptr(StateError(QString::fromLatin1(kPickFolder))));
        }
        co_return;
    };
    auto queued = m_picks.run(flow);
    co_await queued;
}

QCoro::Task<LeftVersionOutcome> PlatformFileDelivery::saveLeftVersion(LeftSave)
{
    // Saves replace their target in one step: nothing is ever left half-saved.
    co_return LeftVersionNotSaved{};
}

// A file that cannot be removed is logged at debug level and the sweep goes on, so leftovers do
// not stop a save.
void PlatformFileDelivery::sweepLegacyFiles() const
{
    const QFileInfoList files = QDir(m_temporaryFolder).entryInfoList({kLegacyPattern}, kLegacyFilter);
    for (const QFileInfo& file : files) {
        if (!QFile::remove(file.absoluteFilePath())) {
            AppLogger::debug(QStringLiteral("Alte Ausliefer-Datei blieb liegen"), LogArea::delivery);
        }
    }
}

// Uses the same pattern and filter as the sweep, so both look at the same set of files.
bool PlatformFileDelivery::legacyFilesRemain() const
{
    return !QDir(m_temporaryFolder).entryList({kLegacyPattern}, kLegacyFilter).isEmpty();
}

}  // namespace sorvantik
