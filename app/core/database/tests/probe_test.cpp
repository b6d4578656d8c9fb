/*
 * Checks what probeDatabaseFile reports for a foreign SQLite file, the app's own database, a text
 * file and a missing path, and that probing leaves the file as it was.
 */
#include "app/core/database/connection/database_file_probe.h"
#include "app/core/database/tests/database_fixture.h"

#include <QFile>

using namespace sorvantik;

namespace {

using ProbeTest = test::DatabaseTest;

}  // namespace

TEST_F(ProbeTest, ReadsHeaderApplicationIdAndVersionWithoutTouchingTheFile)
{
    const QString picked = pathIn(QStringLiteral("picked.sqlite"));
    {
        // The block ends the raw connection before the probe opens the file.
        test::RawDb raw(picked);
        raw.exec("CREATE TABLE t (a); PRAGMA user_version = 12");
    }
    const DatabaseFileProbe probe = test::waitFor(probeDatabaseFile(picked));
    EXPECT_TRUE(probe.sqliteHeader);
    EXPECT_EQ(probe.applicationId, 0);
    EXPECT_EQ(probe.userVersion, 12);
    // No schema step ran: no application id, no tables of ours, no side files.
    test::RawDb raw(picked);
    EXPECT_EQ(raw.integer("PRAGMA application_id"), 0);
    // The one entry is table t; a schema step during the probe would have added more.
    EXPECT_EQ(raw.integer("SELECT COUNT(*) FROM sqlite_master"), 1);
    EXPECT_EQ(QDir(folder()).entryList({QStringLiteral("picked.sqlite*")}, QDir::Files), QStringList{"picked.sqlite"});
}

TEST_F(ProbeTest, FileOfThisAppAndFileThatIsNoDatabase)
{
    AppDatabase& db = mainDatabase();
    // Opening runs the schema setup, which writes the id and version checked below.
    test::waitFor(db.ensureOpen());
    const DatabaseFileProbe ours = test::waitFor(probeDatabaseFile(mainPath()));
    EXPECT_EQ(ours.applicationId, 1398166603);
    EXPECT_EQ(ours.userVersion, 17);

    const QString text = pathIn(QStringLiteral("notes.txt"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Notizen, keine Datenbank");
    // Closing flushes the text to disk before the probe reads it.
    file.close();
    const DatabaseFileProbe other = test::waitFor(probeDatabaseFile(text));
    EXPECT_FALSE(other.sqliteHeader);
    // Without a SQLite header there is no version at all, which differs from a database whose
    // version is 0.
    EXPECT_EQ(other.userVersion, std::nullopt);
    // A missing file is an error, not a probe with empty results.
    EXPECT_THROW(test::waitFor(probeDatabaseFile(pathIn(QStringLiteral("missing.sqlite")))), StateError);
}
