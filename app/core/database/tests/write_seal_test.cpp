/*
 * Checks when a database refuses writes and what it reports. It is sealed after an opening that
 * did not arm it and after duringWipe ends; writing statements then throw DatabaseSealedException
 * with the table text, while reads pass, until armWrites is called. The outcome helper turns a
 * refusal into that text for comparison, and a LogCapture records the reports that reportedTables
 * reads back. A detached database takes writes without being armed.
 */
#include "app/core/database/database_sealed_exception.h"
#include "app/core/database/tests/database_fixture.h"
#include "packages/observability/tests/recording_reporter.h"

using namespace sorvantik;

namespace {

class WriteSealTest : public test::DatabaseTest
{
protected:
    // A main database with a few tables of its own, sealed the way a wipe leaves it.
    AppDatabase& sealedDatabase()
    {
        AppDatabase& db = mainDatabase();
        // The tables must exist before the seal closes, because execute is refused afterwards.
        test::waitFor(db.execute(
            QStringLiteral("CREATE TABLE pupils (id TEXT PRIMARY KEY); CREATE TABLE scores (id TEXT PRIMARY KEY); "
                           "CREATE TABLE exams (id TEXT PRIMARY KEY)")));
        // An empty action is enough: the seal follows from duringWipe ending, not from what the
        // action did.
        auto nothing = []() -> QCoro::Task<void> { co_return; };
        test::waitFor(db.duringWipe(nothing));
        EXPECT_TRUE(db.isSealed());
        return db;
    }

    // The table text of the refusal, or "passed".
    template<typename Work>
    static QString outcome(Work work)
    {
        // Takes a callable instead of a finished task, so that a refusal thrown while the call is
        // being made is caught too. Other exceptions pass through and fail the test.
        try {
            test::waitFor(work());
        } catch (const DatabaseSealedException& refused) {
            return refused.table();
        }
        return QStringLiteral("passed");
    }

    static QStringList reportedTables(const test::LogCapture& capture)
    {
        QStringList tables;
        for (const auto& report : capture.reporter->reports) {
            // A report without a diagnostic becomes "?", so it spoils the comparison instead of
            // going unnoticed.
            tables.append(report.diagnostic ? report.diagnostic->values.value(QStringLiteral("table")).toString()
                                            : QStringLiteral("?"));
        }
        return tables;
    }
};

}  // namespace

TEST_F(WriteSealTest, FirstOpeningWritesPassThenTheDatabaseIsSealedUntilArmed)
{
    // With false the database is opened but not armed.
    AppDatabase& db = mainDatabase(false);
    // The opening itself created the schema while bootstrapping.
    EXPECT_EQ(outcome([&] { return db.update(QStringLiteral("UPDATE sync_context SET is_syncing = 0")); }),
              "sync_context");
    EXPECT_TRUE(db.isSealed());
    EXPECT_EQ(test::waitFor(db.select(QStringLiteral("PRAGMA user_version"))).first().at(0), SqlValue(qint64(17)));

    db.armWrites();
    EXPECT_EQ(outcome([&] { return db.update(QStringLiteral("UPDATE sync_context SET is_syncing = 0")); }), "passed");
}

TEST_F(WriteSealTest, EachTableIsLoggedOncePerSealedPeriod)
{
    AppDatabase& db = sealedDatabase();
    // Created after the wipe, so it records only what the refusals below report.
    test::LogCapture capture;
    auto insertPupil = [&] { return db.insert(QStringLiteral("INSERT INTO pupils (id) VALUES ('s1')")); };
    auto updateScores = [&] { return db.update(QStringLiteral("UPDATE scores SET id = id")); };

    try {
        test::waitFor(insertPupil());
        FAIL() << "not refused";
    } catch (const DatabaseSealedException& refused) {
        EXPECT_EQ(QString::fromUtf8(refused.what()),
                  "DatabaseSealedException: Schreibversuch auf eine stillgelegte Datenbank (zwischen Wipe und "
                  "nächster Sitzung), Tabelle pupils.");
    }
    // The second attempt on pupils is refused like the first but adds no report, which is why
    // pupils appears once in the list below.
    EXPECT_EQ(outcome(insertPupil), "pupils");
    EXPECT_EQ(outcome(updateScores), "scores");
    EXPECT_EQ(reportedTables(capture), (QStringList{"pupils", "scores"}));
    EXPECT_EQ(capture.reporter->reports.front().area, LogArea::db);

    // A session arms, a wipe seals again: the next period reports pupils anew.
    db.armWrites();
    EXPECT_EQ(outcome(insertPupil), "passed");
    auto nothing = []() -> QCoro::Task<void> { co_return; };
    test::waitFor(db.duringWipe(nothing));
    EXPECT_EQ(outcome(updateScores), "scores");
    // The third entry is scores again, although it was already reported in the first period: the
    // record of logged tables starts afresh when the database is sealed anew.
    EXPECT_EQ(reportedTables(capture), (QStringList{"pupils", "scores", "scores"}));
}

TEST_F(WriteSealTest, SealedRefusalsByStatementKind)
{
    AppDatabase& db = sealedDatabase();
    test::LogCapture capture;
    QList<SqlStatement> batch{
        SqlStatement(StatementKind::insert, QStringLiteral("INSERT INTO scores (id) VALUES ('g')")),
        SqlStatement(StatementKind::update, QStringLiteral("UPDATE exams SET id = id")),
        SqlStatement(StatementKind::insert, QStringLiteral("INSERT INTO scores (id) VALUES ('h')"))};

    // The statements write scores, exams and scores. The text names each table once and in
    // alphabetical order, not in statement order.
    EXPECT_EQ(outcome([&] { return db.batch(batch); }), "exams,scores");
    // An empty batch is refused too; having no table to name, it gives "batch".
    EXPECT_EQ(outcome([&] { return db.batch({}); }), "batch");
    EXPECT_EQ(outcome([&] {
                  return db.batchRows(SqlStatement(StatementKind::update, QStringLiteral("UPDATE scores SET id = ?")),
                                      {sqlArgs(QStringLiteral("x"))});
              }),
              "scores");
    EXPECT_EQ(outcome([&] { return db.select(QStringLiteral("SELECT COUNT(*) FROM scores")); }), "passed");
    // Calling select does not make a statement a read. An INSERT or DELETE with RETURNING is
    // refused under its table's name, even behind a WITH clause.
    EXPECT_EQ(outcome([&] { return db.select(QStringLiteral("INSERT INTO scores (id) VALUES ('r') RETURNING id")); }),
              "scores");
    EXPECT_EQ(
        outcome([&] { return db.select(QStringLiteral("WITH x AS (SELECT 1) DELETE FROM pupils RETURNING id")); }),
        "pupils");
    // Statements given to execute are refused without a table name, as "custom".
    EXPECT_EQ(outcome([&] { return db.execute(QStringLiteral("PRAGMA foreign_keys = ON")); }), "custom");
    // None of the refused inserts left a row.
    EXPECT_EQ(test::waitFor(db.select(QStringLiteral("SELECT COUNT(*) AS n FROM scores"))).first().integer("n"), 0);
}

TEST_F(WriteSealTest, WipeLetsItsWritesPassAndSealsEvenWhenItFails)
{
    AppDatabase& db = mainDatabase();
    auto wipe = [&]() -> QCoro::Task<void> {
        co_await db.remove(QStringLiteral("DELETE FROM sync_mutations_log"));
        // That this error arrives, and not a refusal, shows that the delete before it was let
        // through.
        throw StateError(QStringLiteral("Wipe kaputt"));
    };
    EXPECT_THROW(test::waitFor(db.duringWipe(wipe)), StateError);
    EXPECT_TRUE(db.isSealed());
}

TEST_F(WriteSealTest, SetReadonlyWhileSealedChangesNothingAndDoesNotFail)
{
    AppDatabase& db = sealedDatabase();
    test::waitFor(db.setReadonly(true));
    // The call above returned without an exception, yet the flag was not written.
    EXPECT_FALSE(test::waitFor(db.isReadonly()));
}

TEST_F(WriteSealTest, DetachedDatabaseAcceptsWritesAtOnce)
{
    AppDatabase& detached = detachedDatabase(pathIn(QStringLiteral("copy.sqlite")));
    EXPECT_FALSE(detached.isSealed());
    EXPECT_EQ(outcome([&] { return detached.update(QStringLiteral("UPDATE sync_context SET is_syncing = 0")); }),
              "passed");
}

TEST_F(WriteSealTest, ARefusalInsideATransactionRollsItBack)
{
    // The seal closes while a transaction is open (a wipe inside it ends): what comes after is
    // refused, and the refusal undoes the whole transaction, the writes before the seal included.
    struct Case
    {
        const char* name;
        std::function<QCoro::Task<void>(AppDatabase&, DbScope&)> refused;
        const char* reportedTable;  // a leading comment hides the table from the report
    };
    const Case cases[] = {
        {"refused before it reaches the connection",
         [](AppDatabase&, DbScope& scope) -> QCoro::Task<void> {
             co_await scope.insert(QStringLiteral("INSERT INTO pupils (id) VALUES ('p2')"));
         },
         "pupils"},
        {"refused by the connection after preparing",
         [](AppDatabase&, DbScope& scope) -> QCoro::Task<void> {
             // Sent as a select and opening with a comment, the statement is still recognised as a
             // write and refused.
             co_await scope.select(QStringLiteral("/* nur lesen */ INSERT INTO pupils (id) VALUES ('p2')"));
         },
         "custom"},
        {"refused inside a savepoint",
         [](AppDatabase& db, DbScope& scope) -> QCoro::Task<void> {
             auto nested = [](DbScope& inner) -> QCoro::Task<void> {
                 co_await inner.update(QStringLiteral("UPDATE pupils SET id = 'p3'"));
             };
             // The refusal is caught neither here nor in the outer action, so it unwinds the
             // savepoint and then the whole transaction.
             co_await db.transaction(scope, nested);
         },
         "pupils"},
    };
    AppDatabase& db = mainDatabase();
    test::waitFor(db.execute(QStringLiteral("CREATE TABLE pupils (id TEXT PRIMARY KEY)")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case, so that the comparison below sees that case's single
        // report.
        test::LogCapture capture;
        db.armWrites();
        auto action = [&](DbScope& scope) -> QCoro::Task<void> {
            co_await scope.insert(QStringLiteral("INSERT INTO pupils (id) VALUES ('p1')"));
            auto nothing = []() -> QCoro::Task<void> { co_return; };
            // Closes the seal while p1 is inserted but not yet committed.
            co_await db.duringWipe(nothing);
            co_await c.refused(db, scope);
        };
        EXPECT_THROW(test::waitFor(db.transaction(action)), DatabaseSealedException);
        EXPECT_EQ(reportedTables(capture), QStringList{c.reportedTable});

        // Nothing of the transaction stayed, and the connection is not left inside it.
        db.armWrites();
        EXPECT_EQ(test::waitFor(db.select(QStringLiteral("SELECT COUNT(*) AS n FROM pupils"))).first().integer("n"), 0);
        auto commits = [](DbScope& scope) -> QCoro::Task<void> {
            co_await scope.insert(QStringLiteral("INSERT INTO pupils (id) VALUES ('p9')"));
        };
        EXPECT_NO_THROW(test::waitFor(db.transaction(commits)));
        // Removes p9, so that the next case starts from an empty table; otherwise its count of 0
        // would fail and p9 would clash with the primary key.
        EXPECT_EQ(outcome([&] { return db.remove(QStringLiteral("DELETE FROM pupils")); }), "passed");
    }
}
