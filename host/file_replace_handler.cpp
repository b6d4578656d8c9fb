#include "host/file_replace_handler.h"

#include "app/core/platform/file_replace_target.h"

#include <QCoroFuture>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sorvantik {

namespace {

QString posixError(int code)
{
    return QStringLiteral("POSIX %1").arg(code);
}

const QByteArray kStagingPrefix = QByteArrayLiteral(".sorvantik-replace-");
constexpr qsizetype kStagingSuffixLength = 6;  // mkdtemp's XXXXXX

// The staging folders of replaces running in this process: a sweep leaves them alone.
QMutex stagingMutex;
QSet<QByteArray> runningStagings;

// Copies source to staged, flushing it to disk; answers errno or 0. Only a regular file is
// copied: a folder, a pipe or a device is refused before a byte is read (a pipe is opened
// without waiting for a writer).
int copyFile(const QByteArray& source, const QByteArray& staged)
{
    const int in = ::open(source.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (in < 0) {
        return errno;
    }
    struct stat sourceInfo
    {
    };
    if (::fstat(in, &sourceInfo) != 0 || !S_ISREG(sourceInfo.st_mode)) {
        ::close(in);
        return EINVAL;
    }
    const int out = ::open(staged.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (out < 0) {
        const int err = errno;
        ::close(in);
        return err;
    }
    int err = 0;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n == 0) {
            break;
        }
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            err = errno;
            break;
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, buffer + done, static_cast<size_t>(n - done));
            if (w < 0) {
                if (errno == EINTR) {
                    continue;
                }
                err = errno;
                break;
            }
            done += w;
        }
        if (err != 0) {
            break;
        }
    }
    if (err == 0 && ::fsync(out) != 0) {
        err = errno;
    }
    ::close(in);
    if (::close(out) != 0 && err == 0) {
        err = errno;
    }
    return err;
}

// A staging folder a killed replace left in the target's folder: ours by name and owner, a
// real folder (not a link), and holding nothing but plain files.
void sweepLeftoverStagings(const QByteArray& folder)
{
    DIR* dir = ::opendir(folder.constData());
    if (dir == nullptr) {
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (!name.startsWith(kStagingPrefix) || name.size() != kStagingPrefix.size() + kStagingSuffixLength) {
            continue;
        }
        const QByteArray path = folder + '/' + name;
        struct stat info
        {
        };
        if (::lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid()) {
            continue;
        }
        {
            const QMutexLocker lock(&stagingMutex);
            if (runningStagings.contains(path)) {
                continue;
            }
        }
        if (DIR* staging = ::opendir(path.constData())) {
            while (const dirent* item = ::readdir(staging)) {
                const QByteArray itemPath = path + '/' + item->d_name;
                struct stat itemInfo
                {
                };
                if (::lstat(itemPath.constData(), &itemInfo) == 0 && S_ISREG(itemInfo.st_mode)) {
                    ::unlink(itemPath.constData());
                }
            }
            ::closedir(staging);
        }
        ::rmdir(path.constData());  // fails, and keeps the folder, when something else is inside
    }
    ::closedir(dir);
}

}  // namespace

std::optional<QString> FileReplaceHandler::replaceItem(const QString& target, const QString& source)
{
    // A link is kept; the file it points to is what gets replaced.
    const QFileInfo targetInfo(resolveReplaceTarget(target));
    const QByteArray finalTarget = QFile::encodeName(targetInfo.absoluteFilePath());
    const QByteArray folder = QFile::encodeName(targetInfo.absolutePath());
    sweepLeftoverStagings(folder);

    QByteArray stagingDir = folder + '/' + kStagingPrefix + QByteArray(kStagingSuffixLength, 'X');
    if (::mkdtemp(stagingDir.data()) == nullptr) {
        return posixError(errno);
    }
    {
        const QMutexLocker lock(&stagingMutex);
        runningStagings.insert(stagingDir);
    }
    const QByteArray staged =
        stagingDir + '/'
        + QFile::encodeName(targetInfo.fileName().isEmpty() ? QStringLiteral("item") : targetInfo.fileName());

    std::optional<QString> failure;
    if (const int err = copyFile(QFile::encodeName(source), staged); err != 0) {
        failure = posixError(err);
    } else if (const int kept = adoptTargetMode(QFile::decodeName(staged), targetInfo.absoluteFilePath()); kept != 0) {
        failure = posixError(kept);
    } else if (::rename(staged.constData(), finalTarget.constData()) != 0) {
        // rename(2) swaps an existing target atomically, or moves into place when there is none.
        failure = posixError(errno);
    } else if (const int synced = syncParentFolder(targetInfo.absoluteFilePath()); synced != 0) {
        failure = posixError(synced);
    }

    // The staging folder goes in every case; a failure here is not the caller's problem.
    ::unlink(staged.constData());
    ::rmdir(stagingDir.constData());
    const QMutexLocker lock(&stagingMutex);
    runningStagings.remove(stagingDir);
    return failure;
}

QCoro::Task<MethodResult> FileReplaceHandler::handle(QString method, QVariantMap arguments)
{
    if (method != QStringLiteral("replace")) {
        co_return MethodResult::notImplemented();
    }
    const QVariant source = arguments.value(QStringLiteral("source"));
    const QVariant target = arguments.value(QStringLiteral("target"));
    if (source.typeId() != QMetaType::QString || target.typeId() != QMetaType::QString) {
        co_return MethodResult::error(QStringLiteral("bad_args"), QStringLiteral("source und target werden gebraucht"));
    }
    const QString sourcePath = source.toString();
    const QString targetPath = target.toString();
    // The file work runs on a worker; co_await resumes on the calling (main) thread.
    auto work = QtConcurrent::run([=] { return replaceItem(targetPath, sourcePath); });
    const std::optional<QString> failure = co_await work;
    if (failure) {
        co_return MethodResult::error(QStringLiteral("replace_failed"), *failure);
    }
    co_return MethodResult::success(QStringLiteral("replaced"));
}

}  // namespace sorvantik
