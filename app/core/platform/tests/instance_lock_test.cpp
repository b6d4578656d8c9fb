#include "app/core/platform/instance_lock.h"
#include "packages/core/app_error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

namespace sorvantik {
namespace {

constexpr const char* kProbeFolder = "SORVANTIK_LOCK_PROBE_FOLDER";
// Set for a probe that keeps its lock until it is killed.
constexpr const char* kProbeHolds = "SORVANTIK_LOCK_PROBE_HOLDS";

// This test binary started again as the second instance: it runs only the probe below.
QProcess* startProbe(const QString& folder, bool holds = false)
{
    auto* process = new QProcess();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kProbeFolder), folder);
    if (holds) {
        environment.insert(QString::fromLatin1(kProbeHolds), QStringLiteral("1"));
    }
    process->setProcessEnvironment(environment);
    process->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=InstanceLockProbe.*")});
    return process;
}

QString probeAnswer(const QString& folder)
{
    std::unique_ptr<QProcess> probe(startProbe(folder));
    probe->waitForFinished(30000);
    const QString output = QString::fromUtf8(probe->readAllStandardOutput());
    if (output.contains(QStringLiteral("lock: acquired"))) {
        return QStringLiteral("acquired");
    }
    return output.contains(QStringLiteral("lock: refused")) ? QStringLiteral("refused") : output;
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
    EXPECT_EQ(InstanceLock::acquire(folder.path()), nullptr);

    // kill -9: the instance cannot remove its lock file, which stays behind.
    killed->kill();
    ASSERT_TRUE(killed->waitForFinished(30000));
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

TEST(InstanceLockProbe, TakesTheLockOfTheFolderItIsGiven)
{
    const QString folder = qEnvironmentVariable(kProbeFolder);
    if (folder.isEmpty()) {
        GTEST_SKIP() << "runs only as the second process of the tests above";
    }
    const auto lock = InstanceLock::acquire(folder);
    std::printf("lock: %s\n", lock ? "acquired" : "refused");
    std::fflush(stdout);
    if (lock && qEnvironmentVariableIsSet(kProbeHolds)) {
        // Held until the test kills this process; reading stdin blocks without a timer.
        std::getchar();
    }
}

}  // namespace
}  // namespace sorvantik
