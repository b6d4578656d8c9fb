#include "app/core/platform/instance_lock.h"

#include <QDir>

namespace sorvantik {

InstanceLock::InstanceLock(const QString& path)
    : m_file(path)
{
    // Held for the whole run: only a dead owner makes it stale, never its age.
    m_file.setStaleLockTime(0);
}

std::unique_ptr<InstanceLock> InstanceLock::acquire(const QString& folder)
{
    std::unique_ptr<InstanceLock> lock(new InstanceLock(QDir(folder).filePath(QStringLiteral("sorvantik.lock"))));
    if (!lock->m_file.tryLock(0)) {
        return nullptr;
    }
    return lock;
}

QString InstanceLock::alreadyRunningMessage()
{
    return QStringLiteral("Sorvantik läuft bereits. Bitte verwende das geöffnete Fenster – zwei Fenster "
                          "würden sich gegenseitig beim Speichern stören.");
}

}  // namespace sorvantik
