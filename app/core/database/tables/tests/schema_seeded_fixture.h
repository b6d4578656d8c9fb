#pragma once

#include "app/core/database/connection/sqlite_exception.h"
#include "app/core/database/tests/database_fixture.h"
#include "app/core/database/tables/tests/schema_constraint_cases.h"

namespace sorvantik::test {

// A new main database holding the constraint seed: a class with a pupil and one row of every table.
class SchemaSeededTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        m_db = &mainDatabase();
        auto seed = [](DbScope& scope) -> QCoro::Task<void> {
            for (const char* statement : kConstraintSeed) {
                co_await scope.execute(QString::fromUtf8(statement));
            }
        };
        test::waitFor(m_db->transaction(seed));
    }

    AppDatabase& db() { return *m_db; }

    qint64 count(const QString& table, const QString& where = QStringLiteral("1"))
    {
        return test::waitFor(m_db->select(QStringLiteral("SELECT COUNT(*) AS n FROM %1 WHERE %2").arg(table, where)))
            .first()
            .integer(QStringLiteral("n"));
    }

    // Runs the statement in a transaction that is rolled back either way; yields SQLite's extended
    // result code, or 0 when the statement succeeded.
    int attempt(const QString& sql)
    {
        struct Undo
        {
        };
        auto action = [&sql](DbScope& scope) -> QCoro::Task<void> {
            co_await scope.execute(sql);
            throw Undo{};
        };
        try {
            test::waitFor(m_db->transaction(action));
        } catch (const Undo&) {
            return kAccepted;
        } catch (const SqliteException& error) {
            return error.extendedCode();
        }
        return -1;
    }

private:
    AppDatabase* m_db = nullptr;
};

}  // namespace sorvantik::test
