#include "app/core/platform/instance_lock.h"

#include "packages/core/app_error.h"

#include <QDir>
#include <QFile>
#include <QStorageInfo>

#include <unistd.h>

namespace sorvantik {

namespace {

bool folderWritable(const QString& folder)
{
    return ::access(QFile::encodeName(folder).constData(), W_OK) == 0;
}

}  // namespace

InstanceLock::InstanceLock(const QString& path)
    : m_file(path)
{
    // Held for the whole run: only a dead owner makes it stale, never its age.
    m_file.setStaleLockTime(0);
}

std::unique_ptr<InstanceLock> InstanceLock::acquire(const QString& folder)
{
    std::unique_ptr<InstanceLock> lock(new InstanceLock(QDir(folder).filePath(QStringLiteral("sorvantik.lock"))));
    if (lock->m_file.tryLock(0)) {
        return lock;
    }
    // A lock file that a read-only folder still holds from an earlier run cannot be taken over
    // either: that folder is named, not taken for a running instance.
    if (lock->m_file.error() == QLockFile::LockFailedError && folderWritable(folder)) {
        return nullptr;
    }
    // Qt names a full disk only as an unknown error; the free space tells it from the rest.
    const QString shown = QDir::toNativeSeparators(folder);
    const QStorageInfo storage(folder);
    if (lock->m_file.error() == QLockFile::UnknownError && storage.isValid() && storage.bytesAvailable() < 4096) {
        throw StateError(QStringLiteral("Der Speicher ist voll: Im Datenordner „%1“ lässt sich nichts mehr speichern. "
                                        "Gib Speicherplatz frei und starte Sorvantik dann erneut.")
                             .arg(shown));
    }
    throw StateError(QStringLiteral("Der Datenordner „%1“ ist nicht beschreibbar. Prüfe die Zugriffsrechte des Ordners "
                                    "und ob das Laufwerk schreibgeschützt eingebunden ist.")
                         .arg(shown));
}

QString InstanceLock::alreadyRunningMessage()
{
    return QStringLiteral("Sorvantik läuft bereits. Bitte verwende das geöffnete Fenster – zwei Fenster "
                          "würden sich gegenseitig beim Speichern stören.");
}

}  // namespace sorvantik
