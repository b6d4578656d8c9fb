#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

namespace sorvantik {

// What a raw look at a database file found. The file is opened read-only and no schema step runs,
// so a picked file is checked before anything of ours touches it.
struct DatabaseFileProbe
{
    bool sqliteHeader = false;
    // Present only when the header is SQLite's and the pragmas could be read.
    std::optional<qint64> applicationId;
    std::optional<qint64> userVersion;
};

// Runs on a background worker; fails only when the file cannot be read at all.
QCoro::Task<DatabaseFileProbe> probeDatabaseFile(QString path);

}  // namespace sorvantik
