#pragma once

#include <QString>

namespace sorvantik {

// What a backup or a restore came to.
enum class BackupResult {
    done,
    cancelled,
    unsupportedOnWeb,
    noFileDialog,
    alreadyRunning,
    unsyncedChanges,
    notABackup,
    tooOld,
    tooNew,
    // Over the 1 GiB a restore reads: refused before anything of it is read.
    tooLarge,
    foreignAccount,
    unverifiable,
    sessionClosed,
    localDataCleared,
    failed,
};

// Whether a backup's encrypted values open with the session's key.
enum class BackupProbe { verified, foreign, unverifiable };

// The result's name as written in the code ("notABackup"), for logs.
QString toString(BackupResult result);

}  // namespace sorvantik
