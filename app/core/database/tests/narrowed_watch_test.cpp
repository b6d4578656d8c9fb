/*
 * Runs a live watch over a select on notes joined to other and checks, write by write, whether the
 * re-run reads just the changed rowids or the whole select. The fixture creates the tables, and
 * its watch() starts the watch with a RunLog sink. For each run the sink supplies the statement to
 * execute and a NoteTexts reader that gathers the rows, then joins those rows to the entry it
 * opened for the run. One run thus becomes one string, such as "rows 2 -> 2:B". The tests share
 * that list with the sink by reference and take "->" as the sign of a finished run.
 */
#include "app/core/database/connection/row_reader.h"
#include "app/core/database/tests/database_fixture.h"
#include "app/core/database/watch/watch_guard.h"
#include "tests/support/wait_until.h"

#include <sqlite3.h>

#include <functional>

using namespace sorvantik;

namespace {

// It must end in an open WHERE condition, because RunLog narrows it by appending " AND ...". The
// left join keeps notes without a partner in other, so a write to other forces a re-read without
// changing the rows.
const QString wholeSql = QStringLiteral("SELECT notes.rowid AS watch_rowid, notes.text FROM notes LEFT JOIN other "
                                        "ON other.id = notes.id WHERE notes.id < 100");

// The rows of one run as "rowid:text".
class NoteTexts final : public RowReader
{
public:
    void begin(const std::shared_ptr<const SqlColumns>&, qsizetype) override {}
    void row(sqlite3_stmt* statement) override
    {
        // SQLite may reuse the text buffer on the next step, so fromUtf8 has to copy it here.
        texts.append(QString::number(sqlite3_column_int64(statement, 0)) + u':'
                     + QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 1))));
    }
    QStringList texts;
};

// A sink that follows "notes" by rowid and records what each run read: "whole" or the rowids it was
// narrowed to, then the rows it got.
class RunLog final : public WatchSink
{
public:
    // Holds a reference, so the test's list must outlive the watch.
    explicit RunLog(QStringList& runs)
        : m_runs(runs)
    {
    }
    QString narrowedTable() const override { return QStringLiteral("notes"); }
    // No changedRows means the given statement runs as it is. Otherwise the rowids become one more
    // condition on it, and the run's entry is opened before any row has been read.
    Run newRun(const SqlStatement& whole, const std::optional<QList<qint64>>& changedRows) override
    {
        if (!changedRows) {
            m_runs.append(QStringLiteral("whole"));
            return Run{whole, std::make_shared<NoteTexts>()};
        }
        QStringList ids;
        for (const qint64 rowid : *changedRows) {
            ids.append(QString::number(rowid));
        }
        m_runs.append(QStringLiteral("rows ") + ids.join(u','));
        // The new placeholder stands last in the SQL, so its value goes behind the existing
        // arguments. Rowids 2 and 3 become the single text "[2,3]", which json_each splits again,
        // so one placeholder serves a list of any length.
        QList<SqlValue> args = whole.args;
        args.append(QStringLiteral("[") + ids.join(u',') + QStringLiteral("]"));
        return Run{SqlStatement(StatementKind::select,
                                wholeSql + QStringLiteral(" AND notes.rowid IN (SELECT value FROM json_each(?))"),
                                args),
                   std::make_shared<NoteTexts>()};
    }
    // The cast holds because both branches of newRun hand out a NoteTexts. last() needs the entry
    // that newRun added to be in the list still.
    void add(StatementResult&, RowReader* reader) override
    {
        m_runs.last() += QStringLiteral(" -> ") + static_cast<NoteTexts*>(reader)->texts.join(u' ');
    }
    // An error gets an entry of its own, so the comparison with the expected runs fails on it.
    void addError(std::exception_ptr) override { m_runs.append(QStringLiteral("error")); }
    void close() override {}

private:
    QStringList& m_runs;
};

class NarrowedWatchTest : public test::DatabaseTest
{
protected:
    // id is an INTEGER PRIMARY KEY and so the rowid itself, which is why a write to id 2 is
    // expected as "rows 2". The recursive insert adds ids 100 to 169, 70 rows that the select
    // leaves out but that a single update can change together.
    AppDatabase& notesDatabase()
    {
        AppDatabase& db = mainDatabase();
        test::waitFor(db.execute(
            QStringLiteral("CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT); CREATE TABLE other (id INTEGER "
                           "PRIMARY KEY); CREATE TABLE log (entry TEXT); "
                           "CREATE TRIGGER notes_logged AFTER UPDATE ON notes BEGIN INSERT INTO log VALUES (NEW.text); "
                           "END; INSERT INTO notes (id, text) VALUES (1, 'a'), (2, 'b'), (3, 'c'); "
                           // Rows outside the watched result.
                           "WITH RECURSIVE n(i) AS (SELECT 100 UNION ALL SELECT i + 1 FROM n WHERE i < 169) "
                           "INSERT INTO notes (id, text) SELECT i, 'fern' FROM n")));
        return db;
    }

    // Starts a watch of wholeSql through a RunLog and waits for its first run.
    std::function<void()> watch(AppDatabase& db, QStringList& runs)
    {
        auto sink = std::make_unique<RunLog>(runs);
        auto stop = detail::startWatch(&db, SqlStatement(StatementKind::select, wholeSql), std::move(sink));
        // newRun adds the entry before the rows are read, so a size of 1 is not enough; "->" shows
        // that add has run too.
        test::waitUntil([&] { return runs.size() == 1 && runs.first().contains(QStringLiteral("->")); });
        return stop;
    }
};

}  // namespace

// Which commits let the watch read only the rows they changed, and which make it read the whole select.
TEST_F(NarrowedWatchTest, OnlyAFewWrittenRowsOfTheFollowedTableNarrowTheReRun)
{
    struct Case
    {
        const char* name;
        QString sql;
        // The one entry expected after the write; empty when no run may follow.
        QString run;
    };
    // The cases share one database and build on each other, so their order matters. The whole read
    // after the insert into other shows 2:B, 3:c and 4:d because row 2 was updated, row 1 deleted
    // and row 4 inserted before it.
    const QList<Case> cases{
        {"one updated row (its trigger writes a table the query does not read)",
         QStringLiteral("UPDATE notes SET text = 'B' WHERE id = 2"), QStringLiteral("rows 2 -> 2:B")},
        {"a deleted row", QStringLiteral("DELETE FROM notes WHERE id = 1"), QStringLiteral("rows 1 -> ")},
        {"a row outside the result", QStringLiteral("UPDATE notes SET text = 'weit' WHERE id = 100"),
         QStringLiteral("rows 100 -> ")},
        {"an update that finds no row", QStringLiteral("UPDATE notes SET text = 'x' WHERE id = 99"), QString()},
        {"an inserted row", QStringLiteral("INSERT INTO notes (id, text) VALUES (4, 'd')"),
         QStringLiteral("rows 4 -> 4:d")},
        {"another table the query reads", QStringLiteral("INSERT INTO other (id) VALUES (3)"),
         QStringLiteral("whole -> 2:B 3:c 4:d")},
        {"two rows", QStringLiteral("UPDATE notes SET text = text || '!' WHERE id IN (2, 3)"),
         QStringLiteral("rows 2,3 -> 2:B! 3:c!")},
        {"more rows than a commit names", QStringLiteral("UPDATE notes SET text = 'fern' WHERE id >= 100"),
         QStringLiteral("whole -> 2:B! 3:c! 4:d")},
    };
    AppDatabase& db = notesDatabase();
    QStringList runs;
    auto stop = watch(db, runs);
    ASSERT_EQ(runs, QStringList{"whole -> 1:a 2:b 3:c"});
    for (const Case& c : cases) {
        runs.clear();
        test::waitFor(db.update(c.sql));
        // Where no run is expected the condition stays false and the full limit is spent, hence
        // the shorter one.
        test::waitUntil([&] { return runs.size() == 1 && runs.first().contains(QStringLiteral("->")); },
                        c.run.isEmpty() ? 200 : 3000);
        EXPECT_EQ(runs, c.run.isEmpty() ? QStringList() : QStringList{c.run}) << c.name;
    }
    stop();
}

// A rolled-back write runs nothing; writes one after the other are read alone, in their order.
TEST_F(NarrowedWatchTest, ARolledBackWriteRunsNothingAndWritesAreReadInTheirOrder)
{
    AppDatabase& db = notesDatabase();
    QStringList runs;
    auto stop = watch(db, runs);
    runs.clear();

    // The update succeeds inside the transaction; the exception after it is what causes the
    // rollback.
    auto rolledBack = [](DbScope& scope) -> QCoro::Task<void> {
        co_await scope.update(QStringLiteral("UPDATE notes SET text = 'nie' WHERE id = 1"));
        throw StateError(QStringLiteral("kaputt"));
    };
    EXPECT_THROW(test::waitFor(db.transaction(rolledBack)), StateError);
    // An absent run can't be waited for, so events are processed for a while to let a wrong one
    // show up.
    test::runEventsFor(100);
    EXPECT_TRUE(runs.isEmpty());

    test::waitFor(db.update(QStringLiteral("UPDATE notes SET text = 'A' WHERE id = 1")));
    test::waitFor(db.update(QStringLiteral("UPDATE notes SET text = 'C' WHERE id = 3")));
    test::waitUntil([&] { return runs.size() == 2 && runs.last().contains(QStringLiteral("->")); });
    // The second entry names rowid 3 alone: rowid 1 was dealt with by the first run and isn't
    // carried over.
    EXPECT_EQ(runs, (QStringList{"rows 1 -> 1:A", "rows 3 -> 3:C"}));
    stop();
}
