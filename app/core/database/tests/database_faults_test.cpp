/*
 * Puts the database layer before foreign, damaged or misplaced files, and before connections that
 * are closed, sealed or dropped inside a transaction. The file tests share one cycle: prepare the
 * path with plain SQLite or file calls, let the first statement of a new database object report
 * what it met, then close and forget the shared connection and look at what is left on disk.
 * Closing comes before the bytes are compared, so that whatever the connection still does to the
 * file on its way out is seen too.
 */
#include "app/core/database/database_file_errors.h"
#include "app/core/database/database_sealed_exception.h"
#include "app/core/database/tests/database_fixture.h"

#include <QCoroTimer>
#include <QFile>
#include <QFileInfo>

#include <chrono>

using namespace sorvantik;
using namespace std::chrono_literals;

namespace {

class DatabaseFaultsTest : public test::DatabaseTest
{
protected:
    // A file that cannot be opened gives a marker instead of empty bytes, so a vanished file does
    // not pass for an empty one.
    QByteArray bytesOf(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }

    // The message the first statement of a fresh main database object fails with, or "opened".
    QString firstStatementError()
    {
        // Each call adds another object, which the fixture keeps until TearDown; objects of
        // earlier cases are still alive while later ones run.
        AppDatabase& db = mainDatabase();
        try {
            // Only an AppError becomes text. A wait that times out throws std::runtime_error,
            // which leaves this method and fails the test.
            test::waitFor(db.select(QStringLiteral("SELECT 1")), 10000);
        } catch (const AppError& error) {
            return error.message();
        }
        return QStringLiteral("opened");
    }

    // A database of ours with the schema, closed again, with nothing beside the file.
    void createOwnDatabase()
    {
        AppDatabase& db = mainDatabase();
        // The statement makes sure the file was opened before it is closed again.
        test::waitFor(db.select(QStringLiteral("SELECT 1")));
        test::waitFor(db.close());
        forgetSharedConnection();
    }
};

}  // namespace

TEST_F(DatabaseFaultsTest, DatabaseObjectDestroyedInsideItsTransactionRollsItBackForTheNextOne)
{
    // Built by hand instead of with mainDatabase(), because the fixture would keep the object
    // until TearDown and this test has to destroy it midway.
    auto first = std::make_unique<AppDatabase>(openConnection(), m_health);
    first->armWrites();
    test::waitFor(first->execute(QStringLiteral("CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT)")));
    bool release = false;
    // Stays inside the transaction after the first insert and looks at `release` every 5 ms. A
    // coroutine lambda's captures live in the closure, not in the coroutine's frame, so `holding`
    // is a named local that outlasts the task.
    auto holding = [&release](DbScope& scope) -> QCoro::Task<void> {
        co_await scope.insert(QStringLiteral("INSERT INTO notes (text) VALUES ('half')"));
        while (!release) {
            co_await QCoro::sleepFor(5ms);
        }
        co_await scope.insert(QStringLiteral("INSERT INTO notes (text) VALUES ('rest')"));
    };
    auto running = first->transaction(holding);
    // Time for the first insert to run, so that an uncommitted row exists when the object goes.
    test::waitFor(QCoro::sleepFor(50ms));
    first.reset();

    AppDatabase& second = mainDatabase();
    // The row 'half' would make this 1 had it been kept. The body is still held in its loop here,
    // so the rollback cannot have waited for it to end.
    EXPECT_EQ(
        test::waitFor(second.select(QStringLiteral("SELECT COUNT(*) AS n FROM notes")), 5000).first().integer("n"), 0);
    release = true;
    EXPECT_THROW(test::waitFor(std::move(running)), StateError);
}

TEST_F(DatabaseFaultsTest, AClosedSharedConnectionIsNotHandedToTheNextDatabaseObject)
{
    AppDatabase& first = mainDatabase();
    test::waitFor(first.select(QStringLiteral("SELECT 1")));
    test::waitFor(first.close());

    // The slot is deliberately not forgotten before this: it has to replace the closed connection
    // by itself.
    AppDatabase& second = mainDatabase();
    EXPECT_EQ(test::waitFor(second.select(QStringLiteral("SELECT 7 AS n"))).first().integer("n"), 7);
}

TEST_F(DatabaseFaultsTest, AForeignFileIsRefusedByNameAndLeftByteForByte)
{
    const QStringList cases[] = {
        // Empty tables and a view at version 0: the discarding of an interrupted creation would drop them.
        {QStringLiteral("PRAGMA application_id = 305419896"), QStringLiteral("CREATE TABLE contacts (name TEXT)"),
         QStringLiteral("CREATE VIEW names AS SELECT name FROM contacts")},
        {QStringLiteral("PRAGMA application_id = 1"), QStringLiteral("PRAGMA user_version = 3"),
         QStringLiteral("CREATE TABLE photos (id INTEGER)"), QStringLiteral("INSERT INTO photos VALUES (1)")},
    };
    for (const QStringList& statements : cases) {
        SCOPED_TRACE(statements.first().toStdString());
        QFile::remove(mainPath());
        {
            // The inner block closes this handle before the bytes are read and before our layer
            // opens the file.
            test::RawDb raw(mainPath());
            for (const QString& statement : statements) {
                raw.exec(statement);
            }
        }
        const QByteArray before = bytesOf(mainPath());

        EXPECT_EQ(firstStatementError(), ForeignDatabaseError(mainPath()).message());
        // A foreign file is refused without marking a fault, unlike a damaged one.
        EXPECT_FALSE(m_health.fault());
        test::waitFor(openConnection()->close());
        forgetSharedConnection();
        EXPECT_EQ(bytesOf(mainPath()), before);
        EXPECT_EQ(remainingDatabaseFiles(folder()), QStringList{databaseFileName()});
    }
}

TEST_F(DatabaseFaultsTest, WhatStandsAtTheDatabasePathIsNamedInsteadOfAGeneralDatabaseFault)
{
    QTemporaryDir elsewhere;
    // The folder "weg" is never made. SQLite creates a missing file but no missing folder, so
    // nothing can come into being at the link's end.
    const QString missing = QDir(elsewhere.path()).filePath(QStringLiteral("weg/sorvantik_v2.sqlite"));
    struct Case
    {
        const char* name;
        std::function<void(const QString& path)> prepare;
        QString expected;
    };
    const Case cases[] = {
        {"a folder", [](const QString& path) { QDir().mkpath(path); },
         DatabasePathError::folderAt(mainPath()).message()},
        {"a dangling link", [&](const QString& path) { QFile::link(missing, path); },
         DatabasePathError::danglingLinkAt(mainPath(), missing).message()},
        // Another program's file that happens to carry our version number.
        {"a foreign file at our version",
         [](const QString& path) {
             test::RawDb raw(path);
             raw.exec(QStringLiteral("PRAGMA application_id = 305419896"));
             raw.exec(QStringLiteral("PRAGMA user_version = %1").arg(AppDatabase::schemaVersion));
             raw.exec(QStringLiteral("CREATE TABLE photos (id INTEGER)"));
         },
         ForeignDatabaseError(mainPath()).message()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare(mainPath());
        EXPECT_EQ(firstStatementError(), c.expected);
        test::waitFor(openConnection()->close());
        forgetSharedConnection();
        // isDir() follows links and is false for a dangling one, so the link goes to
        // QFile::remove, which deletes the link itself.
        QFileInfo(mainPath()).isDir() ? QDir(mainPath()).removeRecursively() : QFile::remove(mainPath());
    }
}

TEST_F(DatabaseFaultsTest, AFailedOpeningIsTriedAgainOnceTheCauseIsGone)
{
    QDir().mkpath(mainPath());
    AppDatabase& db = mainDatabase();
    EXPECT_THROW(test::waitFor(db.select(QStringLiteral("SELECT 1")), 10000), AppError);
    ASSERT_TRUE(QDir(mainPath()).removeRecursively());
    // The same object as in the failed attempt, with no new connection fetched by the test: the
    // failure must not stick to it.
    const auto rows = test::waitFor(db.select(QStringLiteral("SELECT 1 AS one")), 10000);
    ASSERT_EQ(rows.size(), 1);
}

TEST_F(DatabaseFaultsTest, ADamagedFileMarksTheFaultAndIsKeptAsItIs)
{
    // The first damage overwrites the 16-byte string that starts every SQLite file. The last one
    // covers bytes 8192 to 12287, the third page at a page size of 4096. Both keep the file's
    // length; only the cut changes it.
    const std::pair<const char*, std::function<void(QByteArray&)>> damages[] = {
        {"not a database any more", [](QByteArray& bytes) { bytes.replace(0, 16, QByteArray(16, 'x')); }},
        {"cut short", [](QByteArray& bytes) { bytes.truncate(bytes.size() / 2); }},
        {"a page overwritten", [](QByteArray& bytes) { bytes.replace(2 * 4096, 4096, QByteArray(4096, '\xA5')); }},
    };
    for (const auto& [name, damage] : damages) {
        SCOPED_TRACE(name);
        QFile::remove(mainPath());
        createOwnDatabase();
        QByteArray bytes = bytesOf(mainPath());
        damage(bytes);
        {
            // Leaving the block closes the file, so the damaged bytes are written out before the
            // database opens it.
            QFile file(mainPath());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(bytes);
        }
        // m_health lives through all cases. Without this reset the fault of the case before would
        // satisfy the check below by itself.
        m_health.resetForNewInstance();

        EXPECT_EQ(firstStatementError(), DatabaseDamagedError(mainPath()).message());
        EXPECT_EQ(m_health.fault(), LocalDbFault::damaged);
        test::waitFor(openConnection()->close());
        forgetSharedConnection();
        // Compared with the damaged bytes, so a repair or a fresh file in its place would fail
        // too.
        EXPECT_EQ(bytesOf(mainPath()), bytes);
    }
}

TEST_F(DatabaseFaultsTest, TheSealIsDecidedBySqliteAfterPreparingNotByTheStatementsHead)
{
    AppDatabase& db = mainDatabase();
    test::waitFor(
        db.execute(QStringLiteral("CREATE TABLE scores (id TEXT PRIMARY KEY); INSERT INTO scores VALUES ('a')")));
    auto nothing = []() -> QCoro::Task<void> { co_return; };
    // An empty body is enough: the seal still holds after duringWipe has ended, as the refused
    // statements below show.
    test::waitFor(db.duringWipe(nothing));
    // Each write hides from a look at the first word: behind a block comment, behind a line
    // comment, or behind a harmless SELECT. All go through select(), so the method called does not
    // give them away either.
    const QString writes[] = {
        QStringLiteral("/* nur lesen */ DELETE FROM scores"),
        QStringLiteral("-- Kommentar\nUPDATE scores SET id = 'b'"),
        QStringLiteral("SELECT 1; DELETE FROM scores"),
    };
    for (const QString& sql : writes) {
        SCOPED_TRACE(sql.toStdString());
        EXPECT_THROW(test::waitFor(db.select(sql)), DatabaseSealedException);
    }
    // Reading still works under the seal, and "a" shows that no write got through: the UPDATE
    // would have left "b", a DELETE no row.
    EXPECT_EQ(test::waitFor(db.select(QStringLiteral("SELECT id FROM scores"))).first().text("id"), "a");
}

TEST_F(DatabaseFaultsTest, FilesArePrivateAndShortLocksAreWaitedFor)
{
    AppDatabase& db = mainDatabase();
    const SqlRows timeout = test::waitFor(db.select(QStringLiteral("PRAGMA busy_timeout")));
    EXPECT_EQ(timeout.first().at(0), SqlValue(qint64(5000)));
    const auto owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // Qt reports the current user's rights in the User bits beside the Owner bits. With those
    // masked out, mode 0600 leaves just the two owner bits, and any group or other right breaks
    // the equality.
    EXPECT_EQ(QFileInfo(mainPath()).permissions()
                  & ~QFileDevice::Permissions(QFileDevice::ReadUser | QFileDevice::WriteUser),
              owner);
    // A folder needs the execute bit to be entered, so 0700 is expected here.
    EXPECT_EQ(QFileInfo(folder()).permissions()
                  & ~QFileDevice::Permissions(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
              owner | QFileDevice::ExeOwner);
}

TEST_F(DatabaseFaultsTest, ADatabaseMadeThroughALinkIsPrivateAtTheLinksEnd)
{
    // A link to a link to a file not there yet, in a folder that is.
    QTemporaryDir elsewhere;
    const QString target = QDir(elsewhere.path()).filePath(QStringLiteral("daten.sqlite"));
    const QString between = QDir(elsewhere.path()).filePath(QStringLiteral("zwischen.sqlite"));
    ASSERT_TRUE(QFile::link(target, between));
    ASSERT_TRUE(QFile::link(between, mainPath()));
    AppDatabase& db = mainDatabase();
    test::waitFor(db.execute(QStringLiteral("CREATE TABLE scores (id TEXT PRIMARY KEY)")));
    ASSERT_TRUE(QFileInfo::exists(target));
    // Asked of the target, since the file at the end of both links holds the data.
    EXPECT_EQ(QFileInfo(target).permissions()
                  & ~QFileDevice::Permissions(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The link must survive: a plain file put in its place would also work as a database but leave
    // the target behind.
    EXPECT_TRUE(QFileInfo(mainPath()).isSymLink());
}
