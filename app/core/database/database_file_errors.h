#pragma once

#include "packages/core/app_error.h"

#include <QString>

namespace sorvantik {

// The file at the database's path belongs to another program; it is left as it is.
class ForeignDatabaseError : public StateError
{
public:
    explicit ForeignDatabaseError(const QString& path)
        : StateError(QStringLiteral("Die Datei „%1“ ist keine Datenbank von Sorvantik. Sie bleibt unverändert – "
                                    "verschiebe sie oder benenne sie um, dann startet die App neu.")
                         .arg(path))
    {
    }
};

// The database file is damaged (unreadable pages, not a database any more, cut short). It is kept as
// it is for the teacher; the way out is to reset the local data (and restore a backup).
class DatabaseDamagedError : public StateError
{
public:
    explicit DatabaseDamagedError(const QString& path)
        : StateError(QStringLiteral("Die lokale Datenbank „%1“ ist beschädigt. Die Datei bleibt unverändert; "
                                    "setze die lokalen Daten zurück und synchronisiere neu.")
                         .arg(path))
    {
    }
};

// Something other than a database file stands at the database's path: a folder, or a link whose
// target is missing. SQLite would only say it cannot open the file.
class DatabasePathError : public StateError
{
public:
    static DatabasePathError folderAt(const QString& path)
    {
        return DatabasePathError(QStringLiteral("An der Stelle der lokalen Datenbank „%1“ liegt ein Ordner. Verschiebe "
                                                "ihn oder benenne ihn um, dann startet die App neu.")
                                     .arg(path));
    }
    static DatabasePathError danglingLinkAt(const QString& path, const QString& target)
    {
        return DatabasePathError(QStringLiteral("Die lokale Datenbank „%1“ verweist auf „%2“, das es nicht gibt. "
                                                "Stelle das Ziel wieder her oder entferne den Verweis, dann startet "
                                                "die App neu.")
                                     .arg(path, target));
    }

private:
    explicit DatabasePathError(const QString& message)
        : StateError(message)
    {
    }
};

}  // namespace sorvantik
