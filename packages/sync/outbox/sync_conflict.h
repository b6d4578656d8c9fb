#pragma once

#include "packages/sync/sync_record_json.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace sorvantik {

// One entry of the device's conflict inbox: a local change of this record lost on the server.
struct SyncConflict
{
    QString tableName;
    QString recordId;

    // Throws FormatException "conflict" for a non-object, else "conflict." and the first member
    // (seq, table_name, record_id, unit, lost_clock, winner_clock, kind) missing or of another type.
    static SyncConflict fromWire(const SyncRecordJson& entry);
    // The losing and the winning clock of a well-formed entry name one moment of one clock (time
    // and counter) and differ in the node alone: a write of this device sent again after a start
    // under a renewed identity, which the server already held. Nothing of the device was lost.
    static bool isOwnWriteResent(const SyncRecordJson& entry);

    friend bool operator==(const SyncConflict&, const SyncConflict&) = default;
};

// The inbox of one answer page.
struct SyncConflictInbox
{
    // The highest integer "seq" of any object entry, malformed ones too.
    std::optional<int64_t> highestSeq;
    // Without the device's own writes that came back (isOwnWriteResent): no change of it was lost.
    QList<SyncConflict> conflicts;
    int malformed = 0;

    // Nothing without "conflicts"; anything but an array throws FormatException.
    static SyncConflictInbox of(const SyncRecordJson& response);
};

}  // namespace sorvantik
