/*
 * Checks the one-instance lock across real processes: the tests start this same binary again with
 * a filter that runs just the probe at the end, and pass it the folder and its mode through
 * environment variables. The probe tries to take the lock and prints one "lock: ..." line, which
 * the tests look for in its standard output, so the printed words and the parsing must change
 * together. In an ordinary run the probe finds no folder variable and skips itself.
 */
#include "app/core/platform/instance_lock.h"
#include "packages/core/app_error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

#include <unistd.h>

namespace sorvantik {
namespace {

constexpr const char* kProbeFolder = "SORVANTIK_LOCK_PROBE_FOLDER";
// Set for a probe that keeps its lock until it is killed.
constexpr const char* kProbeHolds = "SORVANTIK_LOCK_PROBE_HOLDS";
// Set for a probe that gives up root first: root writes into any folder whatever its mode.
constexpr const char* kProbeUnprivileged = "SORVANTIK_LOCK_PROBE_UNPRIVILEGED";
constexpr uid_t kNobody = 65534;

// This test binary started again as the second instance: it runs only the probe below.
QProcess* startProbe(const QString& folder, bool holds = false, bool unprivileged = false)
{
    // Has no parent, so the caller owns it. The callers wrap it in a unique_ptr, and the QProcess
    // destructor kills a probe that is still running.
    auto* process = new QProcess();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kProbeFolder), folder);
    if (holds) {
        environment.insert(QString::fromLatin1(kProbeHolds), QStringLiteral("1"));
    }
    if (unprivileged) {
        environment.insert(QString::fromLatin1(kProbeUnprivileged), QStringLiteral("1"));
    }
    process->setProcessEnvironment(environment);
    process->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=InstanceLockProbe.*")});
    return process;
}

QString probeAnswer(const QString& folder, bool unprivileged = false)
{
    std::unique_ptr<QProcess> probe(startProbe(folder, false, unprivileged));
    probe->waitForFinished(30000);
    const QString output = QString::fromUtf8(probe->readAllStandardOutput());
    if (output.contains(QStringLiteral("lock: acquired"))) {
        return QStringLiteral("acquired");
    }
    if (output.contains(QStringLiteral("lock: unwritable"))) {
        return QStringLiteral("unwritable");
    }
    // Output without a known word is returned whole, so a failing comparison shows what the probe
    // printed.
    return output.contains(QStringLiteral("lock: refused")) ? QStringLiteral("refused") : output;
}

// A probe that held the lock in the folder and was killed: its lock file stays behind.
void leaveStaleLock(const QString& folder)
{
    std::unique_ptr<QProcess> killed(startProbe(folder, true));
    ASSERT_TRUE(killed->waitForStarted(30000));
    QByteArray output;
    // Chunks are gathered because the line may arrive in pieces or after the test framework's own
    // output. The loop ends once the words are there, or when the probe exits or stays silent for
    // 30 seconds.
    while (!output.contains("lock: acquired") && killed->waitForReadyRead(30000)) {
        output += killed->readAllStandardOutput();
    }
    ASSERT_TRUE(output.contains("lock: acquired")) << output.constData();
    killed->kill();
    ASSERT_TRUE(killed->waitForFinished(30000));
    ASSERT_TRUE(QFile::exists(QDir(folder).filePath(QStringLiteral("sorvantik.lock"))));
}

TEST(InstanceLockTest, ASecondProcessIsRefusedWhileTheFirstRunsAndMayStartAfterIt)
{
    QTemporaryDir folder;
    auto first = InstanceLock::acquire(folder.path());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(probeAnswer(folder.path()), "refused");
    first.reset();
    EXPECT_EQ(probeAnswer(folder.path()), "acquired");
}

TEST(InstanceLockTest, TheLockOfAKilledInstanceIsTakenOver)
{
    QTemporaryDir folder;
    std::unique_ptr<QProcess> killed(startProbe(folder.path(), true));
    ASSERT_TRUE(killed->waitForStarted(30000));
    QByteArray output;
    while (!output.contains("lock: acquired") && killed->waitForReadyRead(30000)) {
        output += killed->readAllStandardOutput();
    }
    ASSERT_TRUE(output.contains("lock: acquired")) << output.constData();
    // While the probe lives, this process is the second instance: refusal is a null pointer, not
    // an exception.
    EXPECT_EQ(InstanceLock::acquire(folder.path()), nullptr);

    // kill -9: the instance cannot remove its lock file, which stays behind.
    killed->kill();
    ASSERT_TRUE(killed->waitForFinished(30000));
    // Shows that the signal ended the probe; one that returned normally would have released its
    // lock, leaving no takeover to test.
    ASSERT_EQ(killed->exitStatus(), QProcess::CrashExit);
    ASSERT_TRUE(QFile::exists(QDir(folder.path()).filePath(QStringLiteral("sorvantik.lock"))));

    const auto next = InstanceLock::acquire(folder.path());
    EXPECT_NE(next, nullptr);
}

TEST(InstanceLockTest, AFolderTheLockCannotBeWrittenInIsNamedNotTakenForARunningInstance)
{
    QTemporaryDir root;
    QFile plain(QDir(root.path()).filePath(QStringLiteral("Notizen.txt")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // Root ignores permissions, so the unwritable folders are ones no lock file can be made in.
    const QString folders[] = {QDir(root.path()).filePath(QStringLiteral("fehlt")), plain.fileName()};
    // The first folder does not exist and the second is a plain file. Both must raise StateError,
    // because a null result would mean that another instance is running.
    for (const QString& folder : folders) {
        SCOPED_TRACE(folder.toStdString());
        try {
            const auto lock = InstanceLock::acquire(folder);
            ADD_FAILURE() << (lock ? "acquired" : "taken for a running instance");
        } catch (const StateError& error) {
            EXPECT_EQ(error.message(), QStringLiteral("Der Datenordner „%1“ ist nicht beschreibbar. Prüfe die "
                                                      "Zugriffsrechte des Ordners und ob das Laufwerk "
                                                      "schreibgeschützt eingebunden ist.")
                                           .arg(folder));
        }
    }
}

TEST(InstanceLockTest, AReadOnlyFolderWithTheLockOfAnEarlierRunIsNamedNotTakenForARunningInstance)
{
    QTemporaryDir root;
    const QString folder = QDir(root.path()).filePath(QStringLiteral("daten"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // Must come before the permissions are narrowed, since the lock file can only be created while
    // the folder is writable.
    leaveStaleLock(folder);
    // Readable and searchable for everyone, writable for nobody (the probe is not root).
    const auto readable = QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                          | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    // QTemporaryDir creates its folder for the owner alone, so it has to be opened here: the
    // unprivileged probe must pass through it to reach the inner folder.
    ASSERT_TRUE(QFile::setPermissions(root.path(), readable | QFileDevice::WriteOwner));
    ASSERT_TRUE(QFile::setPermissions(folder, readable));
    ASSERT_TRUE(QFile::setPermissions(QDir(folder).filePath(QStringLiteral("sorvantik.lock")),
                                      QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    EXPECT_EQ(probeAnswer(folder, true), "unwritable");
    // Gives the owner write permission back so that QTemporaryDir can delete the folder's content
    // at the end of the test.
    QFile::setPermissions(folder, readable | QFileDevice::WriteOwner);
}

TEST(InstanceLockProbe, TakesTheLockOfTheFolderItIsGiven)
{
    const QString folder = qEnvironmentVariable(kProbeFolder);
    if (folder.isEmpty()) {
        GTEST_SKIP() << "runs only as the second process of the tests above";
    }
    if (qEnvironmentVariableIsSet(kProbeUnprivileged) && ::geteuid() == 0) {
        // Group before user: after setuid the process is no longer root and setgid would fail.
        ASSERT_EQ(::setgid(kNobody), 0);
        ASSERT_EQ(::setuid(kNobody), 0);
    }
    // Declared outside the try so that the lock outlives it and is still held during getchar
    // below.
    std::unique_ptr<InstanceLock> lock;
    try {
        lock = InstanceLock::acquire(folder);
    } catch (const StateError& error) {
        std::printf("lock: unwritable: %s\n", qPrintable(error.message()));
        std::fflush(stdout);
        return;
    }
    std::printf("lock: %s\n", lock ? "acquired" : "refused");
    // Output to a pipe is buffered and a killed process never flushes it, so without this the
    // waiting test would not see the line of a holding probe.
    std::fflush(stdout);
    if (lock && qEnvironmentVariableIsSet(kProbeHolds)) {
        // Held until the test kills this process; reading stdin blocks without a timer.
        std::getchar();
    }
}

}  // namespace
}  // namespace sorvantik
