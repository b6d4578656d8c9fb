#pragma once

#include "app/core/database/sql_executor.h"
#include "packages/crypto/data_encryption_service.h"

#include <QCoroTask>
#include <QString>

namespace sorvantik {

// Inserts the default board at (680, 20) and teacher's desk at (740, 80) of a class, under their
// seed ids, unless rows with those ids exist. Run inside the write that creates the class.
QCoro::Task<> seedDefaultRoomElements(const SqlExecutor& executor, const DataEncryptionService& encryption,
                                      QString classId);

}  // namespace sorvantik
