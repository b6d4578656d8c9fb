/*
 * Checks how the leading keyword of an SQL text is found, and what follows from it: the table a
 * write goes to, and whether a statement that returns rows also writes. The cases are tables of
 * texts with expected answers, and they need no database.
 */
#include "app/core/database/write/statement_head.h"

#include <gtest/gtest.h>

using namespace sorvantik;

TEST(StatementHeadTest, HeadKeywordAndPosition)
{
    struct Case
    {
        const char* sql;
        const char* keyword;
        int position;
    };
    // Positions count from the start of the text, leading blanks included. Brackets inside quotes
    // must not count as nesting: in the last case the one in the name and the one in the string
    // are skipped, which puts UPDATE at 29.
    const Case cases[] = {
        {"UPDATE sync_context SET is_syncing = 0", "UPDATE", 0},
        {"  insert into t values (1)", "INSERT", 2},
        {"WITH x AS (SELECT 1), y AS (SELECT 2) DELETE FROM students", "DELETE", 38},
        {"WITH x(a) AS (SELECT 1) INSERT INTO grades SELECT a FROM x", "INSERT", 24},
        {"WITH \"odd (\" AS (SELECT ')') UPDATE t SET a = 1", "UPDATE", 29},
    };
    for (const Case& c : cases) {
        const auto head = statementHead(QString::fromUtf8(c.sql));
        ASSERT_TRUE(head) << c.sql;
        EXPECT_EQ(head->keyword, c.keyword) << c.sql;
        EXPECT_EQ(head->position, c.position) << c.sql;
    }
    EXPECT_FALSE(statementHead(QStringLiteral("  ( ) ")));
}

TEST(StatementHeadTest, TableOfStatement)
{
    const std::pair<const char*, const char*> cases[] = {
        {"INSERT INTO students (id) VALUES (?)", "students"},
        {"INSERT OR REPLACE INTO \"grades\" VALUES (1)", "grades"},
        {"replace into holidays values (1)", "holidays"},
        {"UPDATE OR IGNORE sync_hlc SET counter = 0", "sync_hlc"},
        {"DELETE FROM sync_mutations_log WHERE id = ?", "sync_mutations_log"},
        {"WITH x AS (SELECT 1) DELETE FROM students", "students"},
        {"PRAGMA foreign_keys = ON", "custom"},
        {"CREATE TABLE t (a)", "custom"},
        {"SELECT * FROM students", "custom"},
        {"", "custom"},
    };
    for (const auto& [sql, table] : cases) {
        EXPECT_EQ(tableOfStatement(QString::fromUtf8(sql)), table) << sql;
    }
}

TEST(StatementHeadTest, SelectsThatWrite)
{
    // Only the outer statement decides: neither a keyword in a string nor a DELETE inside a WITH
    // part makes a SELECT a write.
    EXPECT_TRUE(writesThroughSelect(QStringLiteral("INSERT INTO grades (id) VALUES ('g') RETURNING id")));
    EXPECT_TRUE(writesThroughSelect(QStringLiteral("WITH x AS (SELECT 1) UPDATE t SET a = 1 RETURNING a")));
    EXPECT_FALSE(writesThroughSelect(QStringLiteral("SELECT 'INSERT' FROM t")));
    EXPECT_FALSE(writesThroughSelect(QStringLiteral("WITH x AS (DELETE FROM t) SELECT 1")));
}
