/*
 * Names a BackupResult by using its enum value as an index into a fixed table.
 */
#include "app/core/services/backup/backup_result.h"

#include <array>

namespace sorvantik {

QString toString(BackupResult result)
{
    // The order must match the enum: notABackup is 6 and picks the seventh name. A value past the
    // end makes at() throw.
    static const std::array<const char*, 15> kNames{"done",          "cancelled",        "unsupportedOnWeb",
                                                    "noFileDialog",  "alreadyRunning",   "unsyncedChanges",
                                                    "notABackup",    "tooOld",           "tooNew",
                                                    "tooLarge",      "foreignAccount",   "unverifiable",
                                                    "sessionClosed", "localDataCleared", "failed"};
    return QString::fromLatin1(kNames.at(static_cast<size_t>(result)));
}

}  // namespace sorvantik
