#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

namespace sorvantik {

class SqlExecutor;

// The BEFORE INSERT, UPDATE and DELETE triggers of one synchronised table that refuse every write
// while sync_context.is_readonly is 1, unless capture is off (is_syncing 1: imports and the wipe).
QStringList readonlyGuardTriggerStatements(const QString& table);
// Those of all synchronised tables in contract order (51 statements).
QStringList readonlyGuardTriggerStatements();
// Runs them one by one; each says IF NOT EXISTS, so it may run again.
QCoro::Task<void> createReadonlyGuardTriggers(const SqlExecutor& executor);

}  // namespace sorvantik
