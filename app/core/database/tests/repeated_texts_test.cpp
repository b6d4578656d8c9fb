#include "app/core/database/connection/repeated_texts.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace sorvantik {
namespace {

// Steps one select over an in-memory table and reads every column of every row both ways.
class RepeatedTextsTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(sqlite3_open(":memory:", &m_db), SQLITE_OK); }
    void TearDown() override { sqlite3_close(m_db); }

    void exec(const char* sql) { ASSERT_EQ(sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql; }

    // Each row's values through RepeatedTexts following `followed`, and through columnValue.
    std::pair<QList<QList<SqlValue>>, QList<QList<SqlValue>>> readBothWays(const char* sql,
                                                                           std::initializer_list<int> followed)
    {
        sqlite3_stmt* statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr), SQLITE_OK);
        RepeatedTexts texts;
        texts.follow(followed);
        QList<QList<SqlValue>> shared;
        QList<QList<SqlValue>> apart;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            QList<SqlValue> a;
            QList<SqlValue> b;
            for (int c = 0; c < sqlite3_column_count(statement); ++c) {
                a.append(texts.value(statement, c));
                b.append(columnValue(statement, c));
            }
            shared.append(a);
            apart.append(b);
        }
        sqlite3_finalize(statement);
        return {shared, apart};
    }

    sqlite3* m_db = nullptr;
};

// Followed columns hold texts, NULLs, numbers, blobs and non-ASCII text: each value reads as it does
// apart, and a repeated text is one shared string.
TEST_F(RepeatedTextsTest, FollowedColumnsReadAsApartAndShareEachRepeatedText)
{
    exec("CREATE TABLE t (pupil, day, other)");
    exec("INSERT INTO t VALUES ('s1', '2024-09-02', 'a'), ('s1', NULL, 'b'), ('Jürgen ✓', 7, x'00ff'), "
         "('s1', 2.5, ''), ('Jürgen ✓', '2024-09-02', NULL), ('', '', 'a'), ('', '2024-09-02', 'd')");
    const auto [shared, apart] = readBothWays("SELECT pupil, day, other FROM t ORDER BY rowid", {0, 1, -1, 9});
    ASSERT_EQ(shared.size(), 7);
    EXPECT_EQ(shared, apart);
    const auto text = [&shared = shared](int row, int column) { return std::get<QString>(shared.at(row).at(column)); };
    EXPECT_EQ(text(2, 0), QStringLiteral("Jürgen ✓"));
    EXPECT_TRUE(text(0, 0).isSharedWith(text(1, 0)));
    EXPECT_TRUE(text(0, 0).isSharedWith(text(3, 0)));
    EXPECT_TRUE(text(2, 0).isSharedWith(text(4, 0)));
    EXPECT_TRUE(text(0, 1).isSharedWith(text(6, 1)));
    // A column not followed is read apart, repeats too.
    EXPECT_FALSE(text(0, 2).isSharedWith(text(5, 2)));
}

// A column whose texts do not repeat stops being remembered at the bound and still reads right.
TEST_F(RepeatedTextsTest, PastTheBoundOfDistinctTextsValuesStillReadAsApart)
{
    exec("CREATE TABLE t (id)");
    exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
         "INSERT INTO t SELECT 'row-' || i FROM n");
    exec("INSERT INTO t VALUES ('row-1'), ('row-4999')");
    const auto [shared, apart] = readBothWays("SELECT id FROM t ORDER BY rowid", {0});
    ASSERT_EQ(shared.size(), 5002);
    EXPECT_EQ(shared, apart);
    EXPECT_TRUE(std::get<QString>(shared.at(0).at(0)).isSharedWith(std::get<QString>(shared.at(5000).at(0))));
    EXPECT_FALSE(std::get<QString>(shared.at(4998).at(0)).isSharedWith(std::get<QString>(shared.at(5001).at(0))));
}

}  // namespace
}  // namespace sorvantik
