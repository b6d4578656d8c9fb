#pragma once

#include <QCoroTask>

namespace sorvantik {

class AppDatabase;
class DbScope;
class SqlExecutor;

// The opening steps of a database file: a file with user_version 0 is created (an interrupted
// creation is discarded first), 17 is opened, any other version meets the schema wall; before open
// runs last on every opening that got that far.
class AppDatabaseSchema
{
public:
    // The whole sequence; marks the database's health at the schema wall.
    static QCoro::Task<void> migration(AppDatabase& database, DbScope& scope);
    static QCoro::Task<void> onCreate(AppDatabase& database, DbScope& scope);
    static QCoro::Task<void> onUpgrade(AppDatabase& database, DbScope& scope, qint64 from, int to);
    static QCoro::Task<void> beforeOpen(const DbScope& scope);
    // The indexes of every table, in their order; IF NOT EXISTS, so it may run again.
    static QCoro::Task<void> createIndexes(const SqlExecutor& executor);
};

}  // namespace sorvantik
