#include "app/core/database/connection/private_database_file.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

namespace sorvantik {

void createDatabaseFilePrivately(const QString& path)
{
    // SQLite follows a link at the path and would make a missing target itself. Linux stops after
    // 40 links as well.
    QString target = path;
    for (int hops = 0; hops < 40; ++hops) {
        const QFileInfo link(target);
        if (!link.isSymLink()) {
            break;
        }
        target = link.symLinkTarget();
    }
    // O_EXCL never opens an existing file, whose close would drop the locks another connection of
    // this process holds on it.
    const int fd = ::open(QFile::encodeName(target).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
    }
}

}  // namespace sorvantik
