/*
 * Compares the schema of a newly opened main database with the stored text kExpectedSchema. The
 * database is opened first, then schemaDump reads the same file by its path and renders it in the
 * form of the stored text. On a mismatch, lineDiff reduces the two texts to the lines that differ.
 */
#include "app/core/database/tests/database_fixture.h"
#include "app/core/database/tables/tests/schema_conformance_expected.h"
#include "app/core/database/tables/tests/schema_dump.h"

#include <QStringList>

#include <algorithm>
#include <string>
#include <vector>

using namespace sorvantik;

namespace {

// The lines only one side has, "-" expected and "+" actual (longest common subsequence of lines), so a
// mismatch names the column, constraint or index at fault.
std::string lineDiff(const QString& expected, const QString& actual)
{
    const QStringList a = expected.split(u'\n');
    const QStringList b = actual.split(u'\n');
    // common[i][j] is the length of the longest common subsequence of a from i on and b from j on.
    // The extra row and column stay 0 for a side that is used up, so the table is filled from the
    // end backwards.
    std::vector<std::vector<int>> common(a.size() + 1, std::vector<int>(b.size() + 1, 0));
    for (qsizetype i = a.size() - 1; i >= 0; --i) {
        for (qsizetype j = b.size() - 1; j >= 0; --j) {
            common[i][j] = a[i] == b[j] ? common[i + 1][j + 1] + 1 : std::max(common[i + 1][j], common[i][j + 1]);
        }
    }
    std::string diff;
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() || j < b.size()) {
        // On a tie the actual line is taken first, so one changed line prints as "+ new" followed
        // by "- old".
        if (i < a.size() && j < b.size() && a[i] == b[j]) {
            ++i;
            ++j;
        } else if (j < b.size() && (i == a.size() || common[i][j + 1] >= common[i + 1][j])) {
            diff += "+ " + b[j++].toStdString() + "\n";
        } else {
            diff += "- " + a[i++].toStdString() + "\n";
        }
    }
    return diff;
}

using SchemaConformanceTest = test::DatabaseTest;

}  // namespace

TEST_F(SchemaConformanceTest, ANewDatabaseHasEveryTableColumnConstraintIndexAndTheView)
{
    test::waitFor(mainDatabase().ensureOpen());

    const QString actual = test::schemaDump(mainPath());
    const QString expected = QString::fromUtf8(test::kExpectedSchema);
    EXPECT_TRUE(actual == expected) << "schema differs (- expected, + actual):\n" << lineDiff(expected, actual);

    test::RawDb raw(mainPath());
    // Indexes that SQLite makes itself for PRIMARY KEY and UNIQUE have a NULL sql and are not part
    // of the 27.
    EXPECT_EQ(raw.integer("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL"), 27);
    EXPECT_EQ(raw.integer("SELECT user_version FROM pragma_user_version"), 17);
}
