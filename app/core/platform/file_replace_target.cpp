/*
 * Prepares and completes the swap of a staged file for its target with POSIX calls. The target is
 * resolved first, its mode is then put on the staged file, and the folder is flushed after the
 * rename.
 */
#include "app/core/platform/file_replace_target.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sorvantik {

namespace {

// The kernel's own limit on links followed in one path lookup.
constexpr int kMaxLinks = 40;

}  // namespace

QString resolveReplaceTarget(const QString& target)
{
    QString path = QFileInfo(target).absoluteFilePath();
    for (int i = 0; i < kMaxLinks; ++i) {
        const QByteArray encoded = QFile::encodeName(path);
        struct stat info
        {
        };
        // lstat looks at the link itself, not its destination. A missing path also ends here, so a
        // dangling link yields the file it names.
        if (::lstat(encoded.constData(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return path;
        }
        char buffer[PATH_MAX];
        const ssize_t n = ::readlink(encoded.constData(), buffer, sizeof buffer);
        // A completely filled buffer may hold a cut-off destination, so it is not followed.
        if (n < 0 || n == static_cast<ssize_t>(sizeof buffer)) {
            return path;
        }
        const QString link = QFile::decodeName(QByteArray(buffer, n));
        // A relative link counts from its own folder: ../c in /a/b/link gives /a/c.
        path = QDir::cleanPath(QFileInfo(path).dir().absoluteFilePath(link));
    }
    // A loop of links: the rename reports it (ELOOP is not raised for the last component).
    return path;
}

int adoptTargetMode(const QString& staged, const QString& target)
{
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(target).constData(), &info) != 0) {
        return errno == ENOENT ? 0 : errno;
    }
    // The mask drops the file type: 0100600 becomes 0600.
    return ::chmod(QFile::encodeName(staged).constData(), info.st_mode & 07777) == 0 ? 0 : errno;
}

int syncParentFolder(const QString& path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return errno;
    }
    int err = 0;
    if (::fsync(fd) != 0 && errno != EINVAL) {
        err = errno;
    }
    ::close(fd);
    return err;
}

}  // namespace sorvantik
