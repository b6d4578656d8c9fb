#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

namespace sorvantik {

// One running app per user. Two instances on one database would fail each other's writes; the
// second start takes this lock in the data folder first and, finding it held, brings nothing up.
// A lock left by a killed instance is taken over.
class InstanceLock
{
public:
    // Empty when another running instance holds the lock; a StateError naming the folder when the
    // lock cannot be written there at all (read-only, no permission, full).
    static std::unique_ptr<InstanceLock> acquire(const QString& folder);
    // What the second start tells the teacher.
    static QString alreadyRunningMessage();

    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

private:
    explicit InstanceLock(const QString& path);

    QLockFile m_file;
};

}  // namespace sorvantik
