/*
 * Tests the handling of the local database's files on disk: deleting them, reporting those that
 * remain, clearing what a restore left behind and opening independent connections. Most tests
 * place small dummy files or folders under the names in question, call the function and look at
 * the folder again. Others work through real connections to show that deletion closes the open one
 * and empties the slot, so that the next access starts a new file. The last test puts a symbolic
 * link in place of the database and checks when its target is deleted with it.
 */
#include "app/core/database/tests/database_fixture.h"

#include <QFile>

using namespace sorvantik;

namespace {

class NativeTest : public test::DatabaseTest
{
protected:
    // The content is no SQLite database, so tests using it depend on file names alone. A failed
    // ASSERT leaves just this helper, not the calling test.
    void touch(const QString& name)
    {
        QFile file(pathIn(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    // Follows links and is true for folders as well; tests that must tell these apart ask
    // QFileInfo for isFile, isDir or isSymLink.
    bool exists(const QString& name) { return QFileInfo::exists(pathIn(name)); }
};

// The database and its three SQLite side files, the .pre-restore file, and the .incoming file with
// three side files of its own: 4 + 1 + 4 = 9.
const QStringList kAllNine{
    "sorvantik_v2.sqlite",
    "sorvantik_v2.sqlite-wal",
    "sorvantik_v2.sqlite-shm",
    "sorvantik_v2.sqlite-journal",
    "sorvantik_v2.sqlite.pre-restore",
    "sorvantik_v2.sqlite.incoming",
    "sorvantik_v2.sqlite.incoming-wal",
    "sorvantik_v2.sqlite.incoming-shm",
    "sorvantik_v2.sqlite.incoming-journal",
};

}  // namespace

TEST_F(NativeTest, DeletionRemovesTheNineFilesAndLeavesEverythingElseAlone)
{
    for (const QString& name : kAllNine) {
        touch(name);
    }
    // Near misses: another base name, an added ending, a different first letter and a longer
    // side-file suffix. Deletion by prefix or pattern would take some of them along.
    const QStringList others{"Notizen.sqlite", "sorvantik_v2.sqlite.bak", "Sorvantik_v2.sqlite",
                             "sorvantik_v2.sqlite-wal2"};
    for (const QString& name : others) {
        touch(name);
    }
    ASSERT_TRUE(QDir(folder()).mkdir(QStringLiteral("sorvantik_v2.sqlite-shm.d")));
    // Just the nine listed names count, although four similar files and a folder lie beside them.
    EXPECT_EQ(remainingDatabaseFiles(folder()).size(), 9);

    test::waitFor(deleteLocalDatabase(m_slot));

    for (const QString& name : kAllNine) {
        EXPECT_FALSE(QFileInfo(pathIn(name)).isFile()) << name.toStdString();
    }
    for (const QString& name : others) {
        EXPECT_TRUE(exists(name)) << name.toStdString();
    }
    EXPECT_TRUE(QFileInfo(pathIn(QStringLiteral("sorvantik_v2.sqlite-shm.d"))).isDir());
    EXPECT_FALSE(test::waitFor(localDatabaseExists()));
}

// Both the deletion and the report look at files only, so a folder with a side file's exact name
// doesn't count as a leftover.
TEST_F(NativeTest, FolderNamedLikeADatabaseFileIsNeitherDeletedNorReported)
{
    ASSERT_TRUE(QDir(folder()).mkdir(QStringLiteral("sorvantik_v2.sqlite-wal")));
    test::waitFor(deleteLocalDatabase(m_slot));
    EXPECT_TRUE(QFileInfo(pathIn(QStringLiteral("sorvantik_v2.sqlite-wal"))).isDir());
    EXPECT_TRUE(remainingDatabaseFiles(folder()).isEmpty());
}

// The slot hands out the same connection until the deletion clears it.
TEST_F(NativeTest, DeletionEmptiesTheSlotAndTheNextConnectionIsANewOne)
{
    const auto before = openConnection();
    EXPECT_EQ(openConnection(), before);
    test::waitFor(deleteLocalDatabase(m_slot));
    EXPECT_NE(openConnection(), before);
}

TEST_F(NativeTest, DeletionClosesTheOpenConnectionBeforeTheFilesGo)
{
    AppDatabase& old = mainDatabase();
    // Writes a row so that the file exists with content that can be recognised as gone later.
    test::waitFor(old.insert(QStringLiteral(
        "INSERT INTO sync_mutations_log (id, table_name, record_id, operation_type, changed_fields, capture_wall_us, "
        "capture_counter) VALUES ('m1', 'students', 's1', 'INSERT', '*', 1, 0)")));
    // Kept so that its state can still be asked after the slot has let go of it.
    const auto oldConnection = openConnection();

    test::waitFor(deleteLocalDatabase(m_slot));

    EXPECT_EQ(oldConnection->state(), DbConnection::State::closed);
    EXPECT_FALSE(test::waitFor(localDatabaseExists()));
    // The old object can no longer write into the deleted file; a new one starts a new file.
    EXPECT_THROW(test::waitFor(old.select(QStringLiteral("SELECT 1"))), StateError);
    AppDatabase& fresh = mainDatabase();
    // A count of 0 shows that the row m1 went with the old file and that this is a new one with
    // its schema in place.
    EXPECT_EQ(test::waitFor(fresh.select(QStringLiteral("SELECT COUNT(*) AS n FROM sync_mutations_log")))
                  .first()
                  .integer("n"),
              0);
    EXPECT_TRUE(test::waitFor(localDatabaseExists()));
}

// assertDatabaseRemoved deletes nothing; it throws when files remain and lists them in its
// message.
TEST_F(NativeTest, SurvivingFilesFailTheDeletionWithTheirNames)
{
    touch(QStringLiteral("sorvantik_v2.sqlite"));
    touch(QStringLiteral("sorvantik_v2.sqlite-wal"));
    try {
        assertDatabaseRemoved(folder());
        // Reached only when nothing was thrown; FAIL records the failure and returns from the
        // test.
        FAIL() << "no error";
    } catch (const StateError& error) {
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("Lokale Datenbank nicht entfernt – es liegen noch: ")));
        EXPECT_TRUE(error.message().contains(QLatin1String("sorvantik_v2.sqlite-wal")));
    }
}

// The result tells whether .incoming files were discarded. A .pre-restore file is removed too, but
// alone it still gives false, and so does a second call that finds nothing.
TEST_F(NativeTest, DiscardingRestoreLeftovers)
{
    touch(QStringLiteral("sorvantik_v2.sqlite"));
    touch(QStringLiteral("sorvantik_v2.sqlite-wal"));
    touch(QStringLiteral("sorvantik_v2.sqlite.pre-restore"));
    EXPECT_FALSE(test::waitFor(discardRestoreLeftovers()));
    EXPECT_FALSE(exists(QStringLiteral("sorvantik_v2.sqlite.pre-restore")));

    for (const char* name : {"sorvantik_v2.sqlite.incoming", "sorvantik_v2.sqlite.incoming-wal",
                             "sorvantik_v2.sqlite.incoming-shm", "sorvantik_v2.sqlite.incoming-journal"}) {
        touch(QString::fromLatin1(name));
    }
    EXPECT_TRUE(test::waitFor(discardRestoreLeftovers()));
    // Sorted so that the comparison doesn't depend on the order in which the files are reported.
    QStringList remaining = remainingDatabaseFiles(folder());
    remaining.sort();
    EXPECT_EQ(remaining, (QStringList{"sorvantik_v2.sqlite", "sorvantik_v2.sqlite-wal"}));
    EXPECT_FALSE(test::waitFor(discardRestoreLeftovers()));
}

// Opening one path twice gives two connections, and what one commits is read by the other through
// the file.
TEST_F(NativeTest, TwoConnectionsToOneFileAreIndependent)
{
    const QString path = pathIn(QStringLiteral("copy.sqlite"));
    const auto first = openDatabaseFile(path);
    const auto second = openDatabaseFile(path);
    EXPECT_NE(first, second);
    AppDatabase& a = detachedDatabase(path);
    AppDatabase& b = detachedDatabase(path);
    EXPECT_NE(&a.connection(), &b.connection());
    test::waitFor(a.update(QStringLiteral("UPDATE sync_hlc SET watermark = 'w'")));
    EXPECT_EQ(test::waitFor(b.select(QStringLiteral("SELECT watermark FROM sync_hlc"))).first().text("watermark"), "w");
}

// The target is deleted only if its application id is ours. The link itself goes in all four
// cases, which also frees the path for the next round.
TEST_F(NativeTest, ALinkUnderTheDatabaseNameGoesWithTheDatabaseItNamesWhenThatIsOurs)
{
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    struct Case
    {
        const char* name;
        qint64 applicationId;  // 0: no SQLite file at all; -1: the link names nothing
        bool targetGoes;
    };
    const Case cases[] = {
        {"our database", AppDatabase::applicationId, true},
        {"another program's database", 0x12345678, false},
        {"a text file", 0, false},
        {"a dangling link", -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = QDir(elsewhere.path()).filePath(QString::fromLatin1(c.name));
        if (c.applicationId > 0) {
            test::RawDb raw(target);
            // The first two cases differ in nothing but this id, so it alone decides whether the
            // target goes.
            raw.exec(QStringLiteral("PRAGMA application_id = %1").arg(c.applicationId));
            raw.exec(QStringLiteral("CREATE TABLE classes (name TEXT); INSERT INTO classes VALUES ('5a')"));
        } else if (c.applicationId == 0) {
            QFile file(target);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("Notizen");
        }
        ASSERT_TRUE(QFile::link(target, mainPath()));
        // A link counts as a remaining file even when its target doesn't exist, so a plain
        // existence check, which follows links, would miss it.
        EXPECT_EQ(remainingDatabaseFiles(folder()), QStringList{databaseFileName()});
        EXPECT_THROW(assertDatabaseRemoved(folder()), StateError);

        test::waitFor(deleteLocalDatabase(m_slot));

        EXPECT_FALSE(QFileInfo(mainPath()).isSymLink());
        EXPECT_TRUE(remainingDatabaseFiles(folder()).isEmpty());
        // The dangling link never had a target to look at.
        if (c.applicationId >= 0) {
            EXPECT_EQ(QFileInfo::exists(target), !c.targetGoes);
        }
    }
}
