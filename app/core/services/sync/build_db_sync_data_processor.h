#pragma once

#include "packages/sync/pull/sync_data_processor.h"

#include <QString>

#include <memory>

namespace sorvantik {

class AppDatabase;
class DataEncryptionService;

// The session's page processor over the database adapters of one database; pages decrypt on Qt's
// thread pool.
std::shared_ptr<SyncDataProcessor> buildDbSyncDataProcessor(std::shared_ptr<AppDatabase> database,
                                                            std::shared_ptr<const DataEncryptionService> encryption,
                                                            QString buildId);

}  // namespace sorvantik
