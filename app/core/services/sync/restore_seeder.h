#pragma once

#include "packages/sync/clock/tick.h"

#include <QCoroTask>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace sorvantik {

class AppDatabase;
class SqlExecutor;

// A database's hybrid clock as its clock row (sync_hlc, id 1) holds it.
struct DeviceClock
{
    int64_t conflictAckSeq = 0;
    Tick floor;
    int64_t offsetUs = 0;
    Tick seen;
    std::optional<int64_t> serverSeenUs;

    friend bool operator==(const DeviceClock&, const DeviceClock&) = default;
};

// StateError "Die Zeile der Uhr (sync_hlc) fehlt." when the row is missing.
QCoro::Task<DeviceClock> readDeviceClock(const SqlExecutor& database);

// The 17 synchronised tables parents first: the order restored rows are queued in.
const QStringList& restoreSeedOrder();

// Prepares a restored copy of the database before it replaces the live one: its clock is brought up
// to the live device's, its own pending work is dropped, and every row it holds, and every record the
// server knew at backup time that it no longer holds (not seen deleted), is queued as a fresh local
// write, so the next synchronisation makes the restored state the newest. One transaction on the
// copy; the live database is not touched.
class RestoreSeeder
{
public:
    // The number of records queued.
    QCoro::Task<int64_t> seed(AppDatabase& restored, DeviceClock device) const;
};

}  // namespace sorvantik
