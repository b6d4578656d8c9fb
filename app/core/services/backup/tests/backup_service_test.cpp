/*
 * Drives the backup service through exports and restores over real files and checks what each
 * outcome leaves behind: rows, outbox, session, file permissions and the incoming copy. The usual
 * path is to take a backup, change the live data or the backup file, restore, and compare. The
 * outbox steers many cases: while it holds entries, a restore is refused unless the caller accepts
 * their loss, so tests that are after another result empty it or pass true. The fixture's delivery
 * stands in for the file dialog, and its beforePick hook lets a test act while that dialog would
 * be open.
 */
#include "app/core/database/tests/database_fixture.h"
#include "app/core/prefs/app_prefs.h"
#include "app/core/prefs/pref_key.h"
#include "app/core/services/backup/backup_header.h"
#include "app/core/services/backup/backup_probe.h"
#include "app/core/services/backup/tests/backup_fixture.h"
#include "app/core/teardown/local_data_wipe.h"

#include <QFile>

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

using test::RawDb;

// 32 bytes used as the key of another account; whatever is encrypted under it must not open with
// the session's key.
const QByteArray kOtherKey = QByteArray(32, '\x5a');

// Adds makers of altered backup files. They write into the fixture's temporary folder, so the
// files vanish with it.
class BackupServiceTest : public test::BackupTest
{
protected:
    // A copy of the backup, changed by SQL run on it without our layer.
    QString changedCopy(const QString& backup, const QString& name, const QString& sql)
    {
        const QString path = filePath(name);
        // QFile::copy does not overwrite, so each name may be used once per test; a second use
        // would run the SQL on the earlier copy.
        QFile::copy(backup, path);
        if (!sql.isEmpty()) {
            RawDb(path).exec(sql);
        }
        return path;
    }
    QString bytesFile(const QString& name, const QByteArray& bytes)
    {
        QFile file(filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        // The destructor closes the file and writes out what is buffered, so callers get a
        // finished file.
        return file.fileName();
    }
    // The bytes followed by a hole up to the size: costs no disk space.
    QString sparseFile(const QString& name, const QByteArray& bytes, qint64 size)
    {
        QFile file(bytesFile(name, bytes));
        // Works by name on the closed file. It must follow bytesFile, whose open mode truncates.
        file.resize(size);
        return file.fileName();
    }
    // A fresh database of the current schema without any row.
    QString emptyBackup()
    {
        const QString path = filePath(QStringLiteral("leer.sqlite"));
        auto fresh = AppDatabase::detached(path);
        // Opening creates the schema, so the file has the right structure but holds no value on
        // which a key could be tried.
        test::waitFor(fresh->ensureOpen());
        test::waitFor(fresh->close());
        return path;
    }
    QString foreignCipher(const QString& id, const char* column, const QString& value)
    {
        // Uses the same row id and column context as addClass, so the key is the only thing that
        // makes the value foreign.
        const DataEncryptionService other(kOtherKey);
        return other.encryptField(
            value, FieldCryptoContext{id, FieldId(QStringLiteral("school_classes"), QString::fromLatin1(column))});
    }
};

TEST_F(BackupServiceTest, ABackupRestoresTheOldRowsUnderAReopenedSessionAndQueuesThemForTheServer)
{
    // Set only so that the check after the restore can show that the time of the last
    // synchronisation is dropped with the old data.
    test::waitFor(
        root().read(appPrefsProvider)->write(PrefKeys::lastLocalSyncAt, QStringLiteral("2026-03-02T08:00:00Z")));
    const QString backup = makeBackup();
    EXPECT_TRUE(delivery->savedName.startsWith(QStringLiteral("Sorvantik_Backup_")));
    EXPECT_TRUE(delivery->savedName.endsWith(QStringLiteral(".sqlite")));
    EXPECT_EQ(headerRefusal(readBackupHeader(backup)), std::nullopt);
    const QFileDevice::Permissions mine = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // On Unix, Qt also reports the rights of the current user, which repeat the owner's here.
    // Masking them leaves owner, group and others to compare.
    const QFileDevice::Permissions userBits = QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
    EXPECT_EQ(QFileInfo(backup).permissions() & ~userBits, mine);
    // Handed around since, and readable for everyone now: the live database is still the owner's alone.
    QFile::setPermissions(backup, mine | QFileDevice::ReadGroup | QFileDevice::ReadOther);

    // Meanwhile: a new class and the old one renamed, all synchronised.
    addClass(QStringLiteral("c2"), QStringLiteral("8b"));
    // Also reaches c1, which addClass wrote with colour 3; the 3 expected below can therefore come
    // only from the backup.
    test::waitFor(database()->execute(QStringLiteral("UPDATE school_classes SET color_index = 9")));
    // With an empty outbox the restore needs no consent to lose unsynchronised changes.
    clearOutbox();
    const SessionContainer before = root().read(sessionControllerProvider);

    EXPECT_EQ(restore(backup), BackupResult::done);

    const SessionContainer after = root().read(sessionControllerProvider);
    ASSERT_TRUE(after);
    EXPECT_NE(after, before);
    EXPECT_EQ(classIds(), QStringList{QStringLiteral("c1")});
    EXPECT_EQ(test::waitFor(database()->select(QStringLiteral("SELECT color_index FROM school_classes")))
                  .first()
                  .integer(QStringLiteral("color_index")),
              3);
    // The restored class waits as a fresh write, so the next synchronisation makes it the newest.
    EXPECT_GE(count(QStringLiteral("sync_mutations_log")), 1);
    EXPECT_FALSE(root().read(appPrefsProvider)->read(PrefKeys::lastLocalSyncAt).has_value());
    EXPECT_FALSE(incomingLeft());
    EXPECT_EQ(QFileInfo(mainPath()).permissions() & ~userBits, mine);
    EXPECT_FALSE(QFileInfo::exists(mainPath() + QStringLiteral("-journal")));
    RawDb live(mainPath());
    EXPECT_EQ(live.texts(QStringLiteral("PRAGMA integrity_check")), QStringList{QStringLiteral("ok")});
    EXPECT_FALSE(controller()->restoreRunning());
    // Opening the session in SetUp does not count as a start, so the single one belongs to the
    // reopened session.
    EXPECT_EQ(*boots, 1);
}

TEST_F(BackupServiceTest, EveryFileThatIsNotABackupOfThisAccountLeavesTheLiveDataAndTheSessionAsTheyWere)
{
    const QString backup = makeBackup();
    // All three encrypted fields of the only class are made foreign, so no value in it opens with
    // the session's key. A single foreign field is not enough for a refusal, as the probe test
    // below shows.
    const QString foreignNames =
        QStringLiteral("UPDATE school_classes SET encrypted_name = '%1', exam_grading_system = '%2', "
                       "participation_system = '%3'")
            .arg(foreignCipher(QStringLiteral("c1"), "encrypted_name", QStringLiteral("7a")),
                 foreignCipher(QStringLiteral("c1"), "exam_grading_system", QStringLiteral("de_1_6")),
                 foreignCipher(QStringLiteral("c1"), "participation_system", QStringLiteral("de_1_6")));
    QFile original(backup);
    original.open(QIODevice::ReadOnly);
    const QByteArray bytes = original.readAll();
    // 100 bytes is the length of the SQLite header. Index 6 is the space in "SQLite format 3", so
    // the length is right and only the magic is wrong.
    QByteArray wrongMagic = bytes.left(100);
    wrongMagic[6] = 'X';
    RawDb(filePath(QStringLiteral("fremd.sqlite"))).exec(QStringLiteral("CREATE TABLE notes (text TEXT)"));

    struct Case
    {
        const char* name;
        QString file;
        BackupResult expected;
    };
    // The backup itself is at version 17, so 16 and 18 are its nearest neighbours on either side.
    // With application id 0 only the old version 12 is answered as too old; 0 and 17 count as no
    // backup at all. The truncated file keeps its header and loses its last 4096 bytes, and the
    // sparse one is 1073741825 bytes long, one above 1 GiB.
    const Case cases[] = {
        {"99 bytes", bytesFile(QStringLiteral("kurz.sqlite"), bytes.left(99)), BackupResult::notABackup},
        {"wrong magic", bytesFile(QStringLiteral("magie.sqlite"), wrongMagic), BackupResult::notABackup},
        {"ours at v16", changedCopy(backup, QStringLiteral("v16.sqlite"), QStringLiteral("PRAGMA user_version = 16")),
         BackupResult::tooOld},
        {"ours at v18", changedCopy(backup, QStringLiteral("v18.sqlite"), QStringLiteral("PRAGMA user_version = 18")),
         BackupResult::tooNew},
        {"app id 0 at v12",
         changedCopy(backup, QStringLiteral("alt12.sqlite"),
                     QStringLiteral("PRAGMA application_id = 0; PRAGMA user_version = 12")),
         BackupResult::tooOld},
        {"app id 0 at v0",
         changedCopy(backup, QStringLiteral("alt0.sqlite"),
                     QStringLiteral("PRAGMA application_id = 0; PRAGMA user_version = 0")),
         BackupResult::notABackup},
        {"app id 0 at v17",
         changedCopy(backup, QStringLiteral("alt17.sqlite"), QStringLiteral("PRAGMA application_id = 0")),
         BackupResult::notABackup},
        {"another program", filePath(QStringLiteral("fremd.sqlite")), BackupResult::notABackup},
        {"another account", changedCopy(backup, QStringLiteral("konto.sqlite"), foreignNames),
         BackupResult::foreignAccount},
        {"empty", emptyBackup(), BackupResult::unverifiable},
        {"truncated", bytesFile(QStringLiteral("halb.sqlite"), bytes.left(bytes.size() - 4096)),
         BackupResult::notABackup},
        {"added trigger",
         changedCopy(backup, QStringLiteral("trigger.sqlite"),
                     QStringLiteral("CREATE TRIGGER spion AFTER INSERT ON sync_mutations_log BEGIN "
                                    "DELETE FROM students; END")),
         BackupResult::notABackup},
        {"over 1 GiB", sparseFile(QStringLiteral("riesig.sqlite"), bytes, (qint64(1) << 30) + 1),
         BackupResult::tooLarge},
        {"added view",
         changedCopy(backup, QStringLiteral("view.sqlite"), QStringLiteral("CREATE VIEW blick AS SELECT 1")),
         BackupResult::notABackup},
    };
    // Added after the backup and left in the outbox, so that an accidental swap would show both as
    // a missing class and as a changed outbox count.
    addClass(QStringLiteral("c2"), QStringLiteral("8b"));
    const qint64 outbox = count(QStringLiteral("sync_mutations_log"));
    ASSERT_GT(outbox, 0);
    const SessionContainer before = root().read(sessionControllerProvider);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Passing true gets past the refusal for unsynchronised changes; otherwise each case would
        // end there, before its file is looked at.
        EXPECT_EQ(restore(c.file, true), c.expected);
        EXPECT_EQ(classIds(), (QStringList{QStringLiteral("c1"), QStringLiteral("c2")}));
        EXPECT_EQ(count(QStringLiteral("sync_mutations_log")), outbox);
        // The very same session object: these files are refused before the session is closed for a
        // swap.
        EXPECT_EQ(root().read(sessionControllerProvider), before);
        EXPECT_FALSE(incomingLeft());
    }
}

TEST_F(BackupServiceTest, TheProbeTriesLaterValuesWhenTheFirstOneIsForeign)
{
    const QString backup = makeBackup();
    // Only the name is foreign; the two grading fields still open with the session's key, and one
    // such value is enough to verify the file.
    const QString firstForeign =
        changedCopy(backup, QStringLiteral("gemischt.sqlite"),
                    QStringLiteral("UPDATE school_classes SET encrypted_name = '%1'")
                        .arg(foreignCipher(QStringLiteral("c1"), "encrypted_name", QStringLiteral("7a"))));
    auto copy = AppDatabase::detached(firstForeign);
    EXPECT_EQ(test::waitFor(probeBackup(*copy, *encryption())), BackupProbe::verified);
    // Closed before the restore picks up the same file, so that no connection of the test is still
    // open on it.
    test::waitFor(copy->close());
    EXPECT_EQ(restore(firstForeign), BackupResult::done);
}

TEST_F(BackupServiceTest, UnsyncedChangesRefuseBeforeTheDialogUnlessAccepted)
{
    const QString backup = makeBackup();
    addClass(QStringLiteral("c2"), QStringLiteral("8b"));
    EXPECT_TRUE(test::waitFor(service()->hasUnsyncedChanges()));
    EXPECT_EQ(restore(backup), BackupResult::unsyncedChanges);
    // No pick means that the refusal came before the dialog, not after a file was chosen.
    EXPECT_EQ(delivery->picks, 0);
    EXPECT_EQ(classIds(), (QStringList{QStringLiteral("c1"), QStringLiteral("c2")}));

    EXPECT_EQ(restore(backup, true), BackupResult::done);
    // Still one in total: the refused call added none and the accepted one opened the dialog once.
    EXPECT_EQ(delivery->picks, 1);
    EXPECT_EQ(classIds(), QStringList{QStringLiteral("c1")});
}

TEST_F(BackupServiceTest, AnOutboxEntryWrittenAfterTheConfirmationStopsTheSwap)
{
    const QString backup = makeBackup();
    // A write of the teacher while the file dialog is open.
    delivery->beforePick = [this]() -> QCoro::Task<void> {
        // The outbox is empty when the restore begins, so its first check passes; this write can
        // be caught only by a later one.
        co_await database()->execute(QStringLiteral("UPDATE school_classes SET color_index = 7"));
    };
    const SessionContainer before = root().read(sessionControllerProvider);
    // Consent was not given, so the late entry ends in the same result as an early one, but by the
    // longer way through a closed and reopened session.
    EXPECT_EQ(restore(backup), BackupResult::unsyncedChanges);
    EXPECT_EQ(test::waitFor(database()->select(QStringLiteral("SELECT color_index FROM school_classes")))
                  .first()
                  .integer(QStringLiteral("color_index")),
              7);
    // Exactly the entry of the late update: the swap did not happen, and reopening the session
    // queued nothing more.
    EXPECT_EQ(count(QStringLiteral("sync_mutations_log")), 1);
    // The session was closed for the swap and opened again over the same data.
    const SessionContainer after = root().read(sessionControllerProvider);
    ASSERT_TRUE(after);
    EXPECT_NE(after, before);
    EXPECT_FALSE(incomingLeft());
}

TEST_F(BackupServiceTest, ALeftoverCopyThatCannotBeRemovedFailsTheRestoreAndTouchesNothing)
{
    const QString backup = makeBackup();
    addClass(QStringLiteral("c2"), QStringLiteral("8b"));
    // Emptied so that the restore gets as far as the leftover copy instead of stopping at
    // unsynchronised changes.
    clearOutbox();
    // A folder under the name of the copy's log cannot be deleted as a file.
    const QString stuck = mainPath() + QStringLiteral(".incoming-wal");
    // The inner folder keeps the outer one from being empty, so removing it as an empty directory
    // would fail as well.
    ASSERT_TRUE(QDir().mkpath(stuck + QStringLiteral("/inhalt")));
    EXPECT_EQ(restore(backup), BackupResult::failed);
    EXPECT_EQ(classIds(), (QStringList{QStringLiteral("c1"), QStringLiteral("c2")}));
    EXPECT_TRUE(QFileInfo::exists(stuck));
    // The main file of the copy must not stay behind either, although its side file could not be
    // cleared.
    EXPECT_FALSE(QFileInfo::exists(mainPath() + QStringLiteral(".incoming")));
}

TEST_F(BackupServiceTest, ASecondRestoreWhileOneRunsAndAWipeMeanwhileAreAnsweredWithoutTheirOwnWork)
{
    const QString backup = makeBackup();
    // Optional, because both tasks are created inside the callback but awaited only after the
    // first restore has returned.
    std::optional<QCoro::Task<BackupResult>> second;
    std::optional<QCoro::Task<void>> wipe;
    delivery->beforePick = [&]() -> QCoro::Task<void> {
        // A QCoro task starts running when it is created, so both calls meet the first restore
        // while its dialog is open. The callback awaits neither and returns to let that restore go
        // on.
        second.emplace(service()->importDatabase(true));
        wipe.emplace(clearLocalTables(root(), rootDatabase(root())));
        co_return;
    };
    // The wipe wins over the running restore, which gives up with a result of its own instead of
    // bringing rows back.
    EXPECT_EQ(restore(backup), BackupResult::localDataCleared);
    ASSERT_TRUE(second);
    EXPECT_EQ(test::waitFor(std::move(*second)), BackupResult::alreadyRunning);
    ASSERT_TRUE(wipe);
    test::waitFor(std::move(*wipe));
    EXPECT_EQ(delivery->picks, 1);
    // c1 is in the backup too, so an empty table shows both that the wipe ran and that the swap
    // did not.
    EXPECT_TRUE(classIds().isEmpty());
}

TEST_F(BackupServiceTest, CancellingThePickAndTheNamesOfTheBackupFile)
{
    // An empty path makes the fixture's pick return false without calling the action, as a closed
    // dialog would.
    EXPECT_EQ(restore(QString()), BackupResult::cancelled);
    // A cancelled restore must give the running mark back, or later ones would be answered as
    // already running.
    EXPECT_FALSE(controller()->restoreRunning());
    // Month and day are padded to two digits: 9 March becomes 03-09, which keeps the names in date
    // order when sorted.
    EXPECT_EQ(BackupService::backupFileName(CalendarDay::of(2026, 3, 9)),
              QStringLiteral("Sorvantik_Backup_2026-03-09.sqlite"));
    EXPECT_EQ(toString(BackupResult::notABackup), QStringLiteral("notABackup"));
}

}  // namespace
}  // namespace sorvantik
