#include "host/file_replace_handler.h"

#include <QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace sorvantik {

namespace {

QString posixError(int code)
{
    return QStringLiteral("POSIX %1").arg(code);
}

// Copies source to staged, flushing it to disk; answers errno or 0.
int copyFile(const QByteArray& source, const QByteArray& staged)
{
    const int in = ::open(source.constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        return errno;
    }
    const int out = ::open(staged.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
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

}  // namespace

std::optional<QString> FileReplaceHandler::replaceItem(const QString& target, const QString& source)
{
    const QFileInfo targetInfo(target);
    const QByteArray stagingTemplate =
        QFile::encodeName(QDir(targetInfo.absolutePath()).filePath(QStringLiteral(".sorvantik-replace-XXXXXX")));
    QByteArray stagingDir = stagingTemplate;
    if (::mkdtemp(stagingDir.data()) == nullptr) {
        return posixError(errno);
    }
    const QByteArray staged =
        stagingDir + '/' + QFile::encodeName(targetInfo.fileName().isEmpty() ? QStringLiteral("item")
                                                                              : targetInfo.fileName());

    std::optional<QString> failure;
    if (const int err = copyFile(QFile::encodeName(source), staged); err != 0) {
        failure = posixError(err);
    } else if (::rename(staged.constData(), QFile::encodeName(targetInfo.absoluteFilePath()).constData()) != 0) {
        // rename(2) swaps an existing target atomically, or moves into place when there is none.
        failure = posixError(errno);
    }

    // The staging folder goes in every case; a failure here is not the caller's problem.
    ::unlink(staged.constData());
    ::rmdir(stagingDir.constData());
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
        co_return MethodResult::error(QStringLiteral("bad_args"),
                                      QStringLiteral("source und target werden gebraucht"));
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
