#include "app/core/database/connection/native.h"
#include "app/core/database/tests/database_fixture.h"
#include "app/core/services/backup/database_file_swap.h"
#include "app/core/services/backup/tests/backup_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace sorvantik {
namespace {

// Run only as the child of the crash test: a real restore of a backup holding c1 over live data
// holding c1 and c2, stopped by SIGKILL at the step the parent names.
class BackupCrashChild : public test::BackupTest
{
};

TEST_F(BackupCrashChild, DISABLED_RestoresUntilKilled)
{
    const QString backup = makeBackup();
    addClass(QStringLiteral("c2"), QStringLiteral("8b"));
    clearOutbox();
    const QString step = qEnvironmentVariable("SORVANTIK_BACKUP_KILL_AT");
    setRestoreStepObserver([step](const QString& reached) {
        if (reached == step) {
            ::kill(::getpid(), SIGKILL);
        }
    });
    std::printf("ORDNER=%s\nDATEN=%s\n", folder().toUtf8().constData(), qgetenv("XDG_DATA_HOME").constData());
    std::fflush(stdout);
    const BackupResult result = restore(backup);
    setRestoreStepObserver({});
    EXPECT_EQ(result, BackupResult::done);
}

struct CrashCase
{
    const char* step;
    bool restored;
};

// The killed child could not clean up: its data folder (the database's folder) and the root of
// its data home are handed back.
QString runKilledChild(const char* step, bool* killed, QString* dataHome)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("SORVANTIK_BACKUP_KILL_AT"), QString::fromUtf8(step));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=BackupCrashChild.DISABLED_RestoresUntilKilled"),
                 QStringLiteral("--gtest_also_run_disabled_tests")});
    child.waitForFinished(120000);
    *killed = child.exitStatus() == QProcess::CrashExit;
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    QString folder;
    for (const QString& line : out.split(u'\n')) {
        if (line.startsWith(QStringLiteral("ORDNER="))) {
            folder = line.mid(7);
        } else if (line.startsWith(QStringLiteral("DATEN="))) {
            *dataHome = line.mid(6);
        }
    }
    if (folder.isEmpty()) {
        ADD_FAILURE() << "child printed no folder: " << out.toStdString();
    }
    return folder;
}

TEST(BackupCrashTest, AKillAtAnyStepLeavesTheOldDataOrTheRestoredDataWhole)
{
    const CrashCase cases[] = {
        {"kopiert", false}, {"einspielen", false}, {"gesichert", false}, {"geräumt", false}, {"getauscht", true},
    };
    for (const CrashCase& c : cases) {
        SCOPED_TRACE(c.step);
        bool killed = false;
        QString dataHome;
        const QString folder = runKilledChild(c.step, &killed, &dataHome);
        ASSERT_FALSE(folder.isEmpty());
        EXPECT_TRUE(killed);
        // What start-up recovery does first: the copy goes, and while it was there the teacher is told.
        const bool notice = discardRestoreLeftoversIn(folder);
        EXPECT_EQ(notice, !c.restored);
        {
            test::RawDb live(QDir(folder).filePath(databaseFileName()));
            EXPECT_EQ(live.texts(QStringLiteral("PRAGMA integrity_check")), QStringList{QStringLiteral("ok")});
            const QStringList expected = c.restored ? QStringList{QStringLiteral("c1")}
                                                    : QStringList{QStringLiteral("c1"), QStringLiteral("c2")};
            EXPECT_EQ(live.texts(QStringLiteral("SELECT id FROM school_classes ORDER BY id")), expected);
            // The restored rows wait as fresh writes; the old data had an empty outbox.
            EXPECT_EQ(live.integer(QStringLiteral("SELECT COUNT(*) > 0 FROM sync_mutations_log")), c.restored ? 1 : 0);
        }
        EXPECT_TRUE(remainingDatabaseFiles(folder).contains(databaseFileName()));
        if (dataHome.startsWith(QDir::tempPath())) {
            QDir(dataHome).removeRecursively();
        }
    }
}

}  // namespace
}  // namespace sorvantik
