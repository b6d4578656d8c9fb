#pragma once

#include <QString>

namespace sorvantik {

// What replacing a file in one step needs on both sides of the replace channel: the app's own
// rename and the host's staged copy treat the target the same way.

// The file a replace writes. A symbolic link is followed (also through further links) to the
// file it points to, which may not exist yet: the link stays and its file is replaced.
QString resolveReplaceTarget(const QString& target);

// Gives the staged file the permission bits of the file it replaces, so a private file stays
// private; without a target the staged file keeps its own. Answers 0 or the errno.
int adoptTargetMode(const QString& staged, const QString& target);

// Flushes the folder that holds path, so a rename into it survives a power cut. A file system
// that cannot flush folders is not an error. Answers 0 or the errno.
int syncParentFolder(const QString& path);

}  // namespace sorvantik
