#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <memory>

namespace sorvantik {

class ConnectionSlot;
class DbConnection;

// "sorvantik_v2.sqlite"
QString databaseFileName();
// The app's data folder (created when missing); throws a StateError when the platform gives none.
QString documentsFolder();
// The database file in the data folder.
QString databaseFilePath();

// A new connection of its own to the file at `path`; its worker starts at once, the file opens at the
// first statement.
std::shared_ptr<DbConnection> openDatabaseFile(const QString& path);

QCoro::Task<bool> localDatabaseExists();
// Closes the slot's connection (and waits for the close), deletes the database file and its side
// files, checks that none is left and empties the slot.
QCoro::Task<void> deleteLocalDatabase(std::shared_ptr<ConnectionSlot> slot);
// Deletes the restore's side files; yields whether the incoming file existed.
QCoro::Task<bool> discardRestoreLeftovers();

// The steps, each given the folder.
void deleteDatabaseFilesIn(const QString& folder);
// Base names of the files in the folder that belong to the database, in listing order.
QStringList remainingDatabaseFiles(const QString& folder);
void assertDatabaseRemoved(const QString& folder);
bool discardRestoreLeftoversIn(const QString& folder);

}  // namespace sorvantik
