#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <memory>

namespace sorvantik {

class DbConnection;

// "sorvantik_v2.sqlite"
QString databaseFileName();
// The app's data folder (created when missing); throws a StateError when the platform gives none.
QString documentsFolder();
// The database file in the data folder.
QString databaseFilePath();

// The shared lazy connection to the database file: the same object until the slot is emptied
// (by deleteLocalDatabase or forgetSharedConnection). Creating it opens nothing.
std::shared_ptr<DbConnection> openConnection();
// A new connection of its own to the file at `path`; its worker starts at once, the file opens at the
// first statement.
std::shared_ptr<DbConnection> openDatabaseFile(const QString& path);
// Empties the shared slot without closing anything (the restore closed the database itself).
void forgetSharedConnection();

QCoro::Task<bool> localDatabaseExists();
// Closes the shared connection (and waits for the close), deletes the database file and its side
// files, checks that none is left and empties the slot.
QCoro::Task<void> deleteLocalDatabase();
// Deletes the restore's side files; yields whether the incoming file existed.
QCoro::Task<bool> discardRestoreLeftovers();

// The steps, each given the folder.
void deleteDatabaseFilesIn(const QString& folder);
// Base names of the files in the folder that belong to the database, in listing order.
QStringList remainingDatabaseFiles(const QString& folder);
void assertDatabaseRemoved(const QString& folder);
bool discardRestoreLeftoversIn(const QString& folder);

}  // namespace sorvantik
