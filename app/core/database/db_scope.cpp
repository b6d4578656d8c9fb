/*
 * Enters a write's scope number in the database's running set and takes it out at destruction,
 * unless the database went first.
 */
#include "app/core/database/db_scope.h"

#include "app/core/database/app_database.h"

namespace sorvantik {

DbScope::DbScope(AppDatabase& database, quint64 scope, Route route)
    : SqlExecutor(database, scope, route)
{
    database.m_runningScopes.insert(scope);
}

DbScope::~DbScope()
{
    if (AppDatabase* database = aliveDatabase()) {
        database->m_runningScopes.remove(scopeId());
    }
}

}  // namespace sorvantik
