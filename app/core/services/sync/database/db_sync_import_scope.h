#pragma once

#include "app/core/database/db_scope.h"
#include "packages/sync/sync_write_scope.h"

namespace sorvantik {

class AppDatabase;

// A running import over the write's DbScope: adapters called inside it run their statements there,
// never on the database object, which would queue behind the running write.
class DbSyncImportScope final : public SyncImportScope
{
public:
    explicit DbSyncImportScope(DbScope& scope)
        : m_scope(scope)
    {
    }

    DbScope& scope() const { return m_scope; }

    // The write's scope; StateError for a handle that no database adapter made.
    static DbScope& of(SyncImportScope& scope);
    // The scope's executor inside an import, else the database itself.
    static const SqlExecutor& executor(const AppDatabase& database, SyncImportScope* scope);

private:
    DbScope& m_scope;
};

}  // namespace sorvantik
