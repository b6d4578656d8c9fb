#pragma once

#include "packages/sync/connectivity/sync_frame.h"

#include <QString>

#include <optional>

namespace sorvantik {

// What the signal channel reports about itself; the only reports it makes.
enum class SyncDiagnosticEvent {
    outageBegan,
    outageEnded,
    sessionRejected,
    frameUnreadable,
    outagePersisted,
    replyDeadlineMissed
};

QString syncDiagnosticEventName(SyncDiagnosticEvent event);

// One diagnostic the connection machine asks for.
struct SyncDiagnostic
{
    SyncDiagnosticEvent event;
    int attempt = 0;
    std::optional<int> closeCode;
    std::optional<UnreadableReason> reason;
    friend bool operator==(const SyncDiagnostic&, const SyncDiagnostic&) = default;
};

// "Sync-Verbindung: outageBegan (Versuch 1, code=1006)"
QString syncDiagnosticMessage(const SyncDiagnostic& diagnostic);

// outageEnded as a debug line, frameUnreadable as a warning, every other event as a condition of
// the family "SyncConnection" with the "sync_ws" context (`stateName` is the state after the step).
void recordSyncDiagnostics(const SyncDiagnostic& diagnostic, const QString& stateName);

}  // namespace sorvantik
