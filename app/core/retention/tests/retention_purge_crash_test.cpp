/*
 * Checks that a purge is all or nothing even when its process dies in the middle. The parent test
 * starts its own executable once per kill step, with the step in an environment variable. The
 * child seeds a database, prints its location and the expected counts, then purges and kills
 * itself at that step. The parent reads the printed lines, opens the file left behind and compares
 * its rows with the counts from before or after, depending on whether the kill came ahead of the
 * commit.
 */
#include "app/core/database/tests/database_fixture.h"
#include "app/core/retention/tests/retention_purge_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace sorvantik::test {
namespace {

// SIGKILL cannot be caught, so no destructor or rollback code runs in the child; what is left is
// what the database file itself can recover.
void killSelf()
{
    ::kill(::getpid(), SIGKILL);
}

// The purge's deletions, the process killed right after the step the test names.
class KillingPurge final : public IRetentionPurge
{
public:
    KillingPurge(std::shared_ptr<IRetentionPurge> inner, QString step)
        : m_inner(std::move(inner))
        , m_step(std::move(step))
    {
    }
    QCoro::Task<void> clearLessonsInRange(WriteScope& scope, DaySpan span) override
    {
        // The real deletion is awaited first, so the kill hits a transaction that already holds
        // the change but is not yet committed.
        co_await m_inner->clearLessonsInRange(scope, span);
        if (m_step == QLatin1String("stunden")) {
            killSelf();
        }
    }
    QCoro::Task<void> deleteClassesOfYears(WriteScope& scope, QSet<QString> schoolYears) override
    {
        co_await m_inner->deleteClassesOfYears(scope, schoolYears);
        if (m_step == QLatin1String("klassen")) {
            killSelf();
        }
    }

private:
    std::shared_ptr<IRetentionPurge> m_inner;
    QString m_step;
};

// Writes the counts on one line, such as grades:6;holidays:6, for countsOf to read back. A table
// name must therefore hold neither a colon nor a semicolon.
QString countsLine(const QMap<QString, qint64>& counts)
{
    QStringList parts;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        parts.append(it.key() + u':' + QString::number(it.value()));
    }
    return parts.join(u';');
}

QMap<QString, qint64> countsOf(const QString& line)
{
    QMap<QString, qint64> counts;
    for (const QString& part : line.split(u';', Qt::SkipEmptyParts)) {
        counts.insert(part.section(u':', 0, 0), part.section(u':', 1).toLongLong());
    }
    return counts;
}

// Run only as the child of the crash test: the purge of 19/20 and 20/21, killed by SIGKILL at
// the step the parent names. It prints the file, its counts before, and the counts the purge
// leaves (from the dry run; the outbox apart).
class RetentionPurgeCrashChild : public RetentionPurgeFixture
{
};

// The DISABLED_ prefix keeps ordinary test runs from killing themselves; the parent asks for this
// test by name and turns disabled tests on.
TEST_F(RetentionPurgeCrashChild, DISABLED_PurgesUntilKilled)
{
    const QString step = qEnvironmentVariable("SORVANTIK_PURGE_KILL_AT");
    // No hook before the trace write; the one after it kills while the purge's transaction is
    // still open.
    RetentionServiceParts killing = parts(std::make_shared<HookedTraceSettings>(settings, nullptr, [step] {
        if (step == QLatin1String("spur")) {
            killSelf();
        }
    }));
    killing.purge = std::make_shared<KillingPurge>(killing.purge, step);
    const auto retention = std::make_shared<RetentionService>(std::move(killing));
    // The same mode as the seeded ask:3, so the check inside the purge finds the same years due.
    // 24/25 is still running on the fixture's date and has to stay.
    const RetentionScope scope = sorvantik::test::waitFor(retention->findEligible(AskAfterYears{3}, kNow));
    ASSERT_EQ(scope.years, QStringList({"19/20", "20/21"}));

    QMap<QString, qint64> before = rowCounts();
    // The parent loops over the tables in this map, so neither of these two is compared there; it
    // looks at the outbox separately.
    before.remove(QStringLiteral("sync_mutations_log"));
    before.remove(QStringLiteral("holiday_cache_entries"));
    // Uses a service without the kill hooks, as the dry run passes through the same steps and
    // would otherwise end the child before it has printed.
    const RetentionPurgeReport dry = sorvantik::test::waitFor(service()->dryRunPurge(scope));
    QMap<QString, qint64> after = before;
    for (auto it = dry.lostRows.cbegin(); it != dry.lostRows.cend(); ++it) {
        // With 2 grades seeded per year, 6 less the 4 of the two purged years leaves 2.
        after[it.key()] -= it.value();
    }
    std::printf("DATEI=%s\nDATEN=%s\nVORHER=%s\nNACHHER=%s\n", mainPath().toUtf8().constData(),
                qgetenv("XDG_DATA_HOME").constData(), countsLine(before).toUtf8().constData(),
                countsLine(after).toUtf8().constData());
    // A killed process loses what is still in its stdio buffer, so the lines must be out before
    // the purge starts.
    std::fflush(stdout);
    sorvantik::test::waitFor(retention->purge(scope));
    // waitFor has returned, so the transaction is committed; this is the one step where the
    // deletions must last.
    if (step == QLatin1String("danach")) {
        killSelf();
    }
    ADD_FAILURE() << "not killed at " << step.toStdString();
}

struct ChildRun
{
    bool killed = false;
    QString file;
    QString dataHome;
    QMap<QString, qint64> before;
    QMap<QString, qint64> after;
};

ChildRun runKilledChild(const char* step)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("SORVANTIK_PURGE_KILL_AT"), QString::fromUtf8(step));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=RetentionPurgeCrashChild.DISABLED_PurgesUntilKilled"),
                 QStringLiteral("--gtest_also_run_disabled_tests")});
    child.waitForFinished(120000);
    ChildRun run;
    // A death by signal is reported as CrashExit, whereas a child that merely fails its test exits
    // normally.
    run.killed = child.exitStatus() == QProcess::CrashExit;
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    for (const QString& line : out.split(u'\n')) {
        // Takes everything after the first equals sign, so a path that holds another one stays
        // whole. Lines of the test framework match none of the prefixes and are skipped.
        const QString value = line.section(u'=', 1);
        if (line.startsWith(QStringLiteral("DATEI="))) {
            run.file = value;
        } else if (line.startsWith(QStringLiteral("DATEN="))) {
            run.dataHome = value;
        } else if (line.startsWith(QStringLiteral("VORHER="))) {
            run.before = countsOf(value);
        } else if (line.startsWith(QStringLiteral("NACHHER="))) {
            run.after = countsOf(value);
        }
    }
    if (run.file.isEmpty() || run.before.isEmpty()) {
        ADD_FAILURE() << "child printed nothing usable: " << out.toStdString();
    }
    return run;
}

TEST(RetentionPurgeCrashTest, AKillInsideThePurgeLeavesAllDataAndAKillAfterItsCommitNoneOfThePurged)
{
    struct Case
    {
        const char* step;
        bool purged;
    };
    // After the classes went, after the lessons went (the last deletion), after the trace was
    // written (the last step), and after the commit.
    const Case cases[] = {{"klassen", false}, {"stunden", false}, {"spur", false}, {"danach", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        const ChildRun run = runKilledChild(c.step);
        ASSERT_FALSE(run.file.isEmpty());
        EXPECT_TRUE(run.killed);
        // If both counts were equal, the comparison below could not tell a purged file from an
        // untouched one.
        EXPECT_NE(run.before, run.after);
        {
            RawDb file(run.file);
            EXPECT_EQ(file.texts(QStringLiteral("PRAGMA integrity_check")), QStringList{QStringLiteral("ok")});
            QMap<QString, qint64> found;
            for (auto it = run.before.cbegin(); it != run.before.cend(); ++it) {
                found.insert(it.key(), file.integer(QStringLiteral("SELECT COUNT(*) FROM ") + it.key()));
            }
            EXPECT_EQ(found, c.purged ? run.after : run.before);
            // The fixture emptied the outbox after seeding and the dry run was rolled back, so a
            // row here comes from the committed purge.
            EXPECT_EQ(file.integer(QStringLiteral("SELECT COUNT(*) > 0 FROM sync_mutations_log")), c.purged ? 1 : 0);
            EXPECT_EQ(file.integer(QStringLiteral("SELECT COUNT(*) FROM app_settings WHERE key = "
                                                  "'retention_last_purge'")),
                      c.purged ? 1 : 0);
        }
        // The killed child never reached its TearDown, so the parent removes its data directory,
        // and only if that lies under the temporary path.
        if (run.dataHome.startsWith(QDir::tempPath())) {
            QDir(run.dataHome).removeRecursively();
        }
    }
}

}  // namespace
}  // namespace sorvantik::test
