#pragma once

namespace sorvantik {

// What the synchronisation engine last reported. `formatTooOld`: the server refuses the app's
// data format.
enum class SyncStatus { synced, syncedWithErrors, syncing, rebuilding, offline, error, formatTooOld };

}  // namespace sorvantik
