#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>

namespace sorvantik {

class AppDatabase;
class ConnectionSlot;

// The named moments of a restore's file work, in order: "kopiert" (the incoming copy is made),
// "eingespielt" (the copy is seeded), "gesichert" (the live file is checkpointed and closed),
// "geräumt" (its side files are gone), "getauscht" (the copy has its name). A crash at any of them
// leaves the old data or the restored data, whole.
using RestoreStepObserver = std::function<void(const QString& step)>;
// Tells the observer (crash tests stop the process there); none by default.
void setRestoreStepObserver(RestoreStepObserver observer);
void passRestoreStep(const QString& step);

// Brings the seeded copy to rest: it must be closed already; a log or journal with content fails
// it, empty side files go, and the file is flushed to the disk.
void settleIncomingCopy(const QString& incoming);

// Replaces the live database file by the incoming copy in one rename: the live database is
// checkpointed and closed first, and a log or journal that still holds content after the close
// stops the swap (the live file stays as it was, StateError). The slot's connection is forgotten
// in every case, so the next database object opens whichever file is in place.
QCoro::Task<void> replaceDatabaseFile(AppDatabase& database, ConnectionSlot& slot, QString incoming, QString target);

}  // namespace sorvantik
