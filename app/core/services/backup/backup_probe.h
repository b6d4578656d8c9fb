#pragma once

#include "app/core/services/backup/backup_result.h"

#include <QCoroTask>

namespace sorvantik {

class DataEncryptionService;
class SqlExecutor;

// Proves that a backup belongs to the session's account: the first encrypted value of each
// encrypted field of the synchronised tables, in the contract's order, is tried with the session's
// key until one opens (verified); values seen but none opened: foreign; none at all: unverifiable.
QCoro::Task<BackupProbe> probeBackup(const SqlExecutor& database, const DataEncryptionService& encryption);

}  // namespace sorvantik
