#pragma once

#include <QCoroTask>

#include <functional>
#include <memory>

namespace sorvantik {

class AppDatabase;
class Container;

// Called only after the wait for a restore section, so it yields the database current then.
using DatabaseGetter = std::function<std::shared_ptr<AppDatabase>()>;

// The root container's current database object.
DatabaseGetter rootDatabase(Container& root);

// Waits out a restore section, raises the wipe generation, withdraws every toast, then clears
// the database the getter yields.
QCoro::Task<void> clearLocalTables(Container& root, DatabaseGetter database);
// A faulted database is removed; a healthy one has its tables wiped.
QCoro::Task<void> clearLocalDatabase(Container& root, std::shared_ptr<AppDatabase> database);
// One write of the write queue under the wipe state: every table but "sync_context" and
// "sync_hlc" emptied with capture off; the clock keeps its time, the context row its place.
// Foreign keys are off around the transaction and on again also after a failure.
QCoro::Task<void> wipeAllLocalTables(std::shared_ptr<AppDatabase> database);
// Deletes the database file with its side files and renews the root's tableAccessProvider.
QCoro::Task<void> removeLocalDatabase(Container& root);
// For an account switch: the tables, then the file deliveries whatever became of the tables.
QCoro::Task<void> clearLocalData(Container& root, DatabaseGetter database);

}  // namespace sorvantik
