/*
 * Tries good and bad rows against the real constraints of a seeded database and compares SQLite's
 * extended result codes. Explicit cases come from the case tables, while the NOT NULL and boolean
 * cases are derived by parsing kExpectedSchema, so a column added there is tested without a new
 * case. Bad rows start from a table's valid row with single values replaced by insertOf, which
 * leaves the changed value as the reason for the refusal. Each statement goes through attempt,
 * which rolls it back, so the cases do not affect one another.
 */
#include "app/core/database/tables/tests/schema_conformance_expected.h"
#include "app/core/database/tables/tests/schema_seeded_fixture.h"

#include <QRegularExpression>
#include <QStringList>

#include <sqlite3.h>

#include <algorithm>

using namespace sorvantik;
using namespace sorvantik::test;

namespace {

// The cases are written with these constants while attempt returns the code from SQLite, so the
// two sets must agree for the comparisons to mean anything.
static_assert(kCheck == SQLITE_CONSTRAINT_CHECK);
static_assert(kNotNull == SQLITE_CONSTRAINT_NOTNULL);
static_assert(kPrimaryKey == SQLITE_CONSTRAINT_PRIMARYKEY);
static_assert(kUnique == SQLITE_CONSTRAINT_UNIQUE);
static_assert(kForeignKey == SQLITE_CONSTRAINT_FOREIGNKEY);

struct ExpectedTable
{
    QString name;
    QStringList notNullColumns;
    QStringList booleanColumns;
    // True when the first key column is an INTEGER, where SQLite replaces NULL by a new rowid.
    bool rowidKey = false;
};

// The tables of the expected schema with their NOT NULL and boolean (0/1 CHECK) columns.
std::vector<ExpectedTable> expectedTables()
{
    // The lazy middle part skips a DEFAULT clause. "  column id TEXT NOT NULL PRIMARY KEY 1"
    // yields id, TEXT, " NOT NULL" and " PRIMARY KEY 1"; an absent part is captured as empty.
    static const QRegularExpression column(
        QStringLiteral("^  column (\\w+) (\\w+)( NOT NULL)?.*?( PRIMARY KEY \\d+)?$"));
    static const QRegularExpression boolean(QStringLiteral("^  CHECK \\(\"(\\w+)\" IN \\(0, 1\\)\\)$"));
    std::vector<ExpectedTable> tables;
    bool inTable = false;
    for (const QString& line : QString::fromUtf8(kExpectedSchema).split(u'\n')) {
        // A line without indentation starts a new entity. For a view or an index inTable turns
        // false, so the columns of a view are not added to the table before it.
        if (!line.startsWith(u' ')) {
            inTable = line.startsWith(QLatin1String("table "));
            if (inTable) {
                tables.push_back({line.mid(6), {}, {}});
            }
        } else if (!inTable) {
            continue;
        } else if (const auto m = column.match(line); m.hasMatch()) {
            if (!m.captured(3).isEmpty()) {
                tables.back().notNullColumns << m.captured(1);
            }
            // Combined with |= so that later columns do not clear the flag.
            tables.back().rowidKey |=
                m.captured(2) == QLatin1String("INTEGER") && m.captured(4) == QLatin1String(" PRIMARY KEY 1");
        } else if (const auto b = boolean.match(line); b.hasMatch()) {
            tables.back().booleanColumns << b.captured(1);
        }
    }
    return tables;
}

const ValidRow* validRowOf(const QString& table)
{
    const auto found = std::find_if(kValidRows.begin(), kValidRows.end(),
                                    [&](const ValidRow& row) { return table == QLatin1String(row.table); });
    // A null result is a regular answer: the NOT NULL test then falls back to an UPDATE.
    return found == kValidRows.end() ? nullptr : &*found;
}

// The valid row of its table with the changes applied, as a plain INSERT.
QString insertOf(const ValidRow& row, const SqlAssignments& changes)
{
    SqlAssignments values = row.columns;
    for (const auto& change : changes) {
        // Compares the text of the column names, not their addresses. A column the valid row
        // leaves out is appended instead. Values are SQL literals, so "NULL" means NULL and not a
        // string.
        const auto same = std::find_if(values.begin(), values.end(),
                                       [&](const auto& value) { return qstrcmp(value.first, change.first) == 0; });
        if (same == values.end()) {
            values.push_back(change);
        } else {
            same->second = change.second;
        }
    }
    QStringList columns;
    QStringList literals;
    for (const auto& [column, literal] : values) {
        columns << quoteIdentifier(QString::fromUtf8(column));
        literals << QString::fromUtf8(literal);
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(QString::fromUtf8(row.table), columns.join(QStringLiteral(", ")), literals.join(QStringLiteral(", ")));
}

using SchemaConstraintsTest = SchemaSeededTest;

}  // namespace

TEST_F(SchemaConstraintsTest, EveryTableAcceptsItsValidRow)
{
    for (const ValidRow& row : kValidRows) {
        const QString sql = insertOf(row, {});
        EXPECT_EQ(attempt(sql), kAccepted) << sql.toStdString();
    }
}

TEST_F(SchemaConstraintsTest, EachCheckUniqueAndKeyRefusesItsBadRowWithItsCode)
{
    for (const RowCase& rowCase : kRowCases) {
        const ValidRow* row = validRowOf(QString::fromUtf8(rowCase.table));
        ASSERT_NE(row, nullptr) << rowCase.label;
        const QString sql = insertOf(*row, rowCase.changes);
        EXPECT_EQ(attempt(sql), rowCase.expected) << rowCase.label << ": " << sql.toStdString();
    }
    for (const StatementCase& statementCase : kStatementCases) {
        EXPECT_EQ(attempt(QString::fromUtf8(statementCase.sql)), statementCase.expected) << statementCase.label;
    }
}

// Every NOT NULL column of the expected schema refuses NULL, and every boolean column refuses 2.
TEST_F(SchemaConstraintsTest, NotNullAndBooleanColumnsRefuseBadValues)
{
    const auto tables = expectedTables();
    // Guards the parser: if it found no tables, the loops below would pass without testing a
    // thing.
    ASSERT_EQ(tables.size(), 27u);
    for (const ExpectedTable& table : tables) {
        const ValidRow* row = validRowOf(table.name);
        for (const QString& column : table.notNullColumns) {
            if (table.rowidKey && column == QLatin1String("id")) {
                continue;  // NULL in an INTEGER PRIMARY KEY asks for a new rowid
            }
            // Holds the bytes that constData points to until insertOf has used them.
            const QByteArray name = column.toUtf8();
            // sync_hlc has no second valid row: its one row is updated instead.
            const QString sql = row ? insertOf(*row, {{name.constData(), "NULL"}})
                                    : QStringLiteral("UPDATE %1 SET %2 = NULL").arg(table.name, column);
            EXPECT_EQ(attempt(sql), kNotNull) << sql.toStdString();
        }
        for (const QString& column : table.booleanColumns) {
            // There is no UPDATE fallback for boolean columns, so a table with one needs a valid
            // row.
            ASSERT_NE(row, nullptr) << table.name.toStdString();
            const QByteArray name = column.toUtf8();
            const QString sql = insertOf(*row, {{name.constData(), "2"}});
            EXPECT_EQ(attempt(sql), kCheck) << sql.toStdString();
        }
    }
}
