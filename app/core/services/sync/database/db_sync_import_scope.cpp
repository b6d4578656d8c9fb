/*
 * Resolves an abstract import scope to the object that runs its SQL: a checked cast for callers
 * that must be inside an import, with the database as fallback for a null scope.
 */
#include "app/core/services/sync/database/db_sync_import_scope.h"

#include "app/core/database/app_database.h"
#include "packages/core/app_error.h"

namespace sorvantik {

DbScope& DbSyncImportScope::of(SyncImportScope& scope)
{
    auto* own = dynamic_cast<DbSyncImportScope*>(&scope);
    if (!own) {
        throw StateError(QStringLiteral("Der Import läuft nicht über die Datenbank."));
    }
    return own->scope();
}

const SqlExecutor& DbSyncImportScope::executor(const AppDatabase& database, SyncImportScope* scope)
{
    if (scope) {
        return of(*scope);
    }
    return database;
}

}  // namespace sorvantik
