#pragma once

#include <QString>

namespace sorvantik {

// Makes an empty database file readable by its owner only (0600) where none exists yet, at the end
// of the links when the path is a link; SQLite gives the journal and WAL files the same mode. An
// existing file is left as it is. SQLite's own mode for a file it makes is 0644.
void createDatabaseFilePrivately(const QString& path);

}  // namespace sorvantik
