#include "app/core/platform/instance_lock.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

namespace sorvantik {
namespace {

constexpr const char* kProbeFolder = "SORVANTIK_LOCK_PROBE_FOLDER";

// This test binary started again as the second instance: it runs only the probe below.
QProcess* startProbe(const QString& folder)
{
    auto* process = new QProcess();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kProbeFolder), folder);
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

TEST(InstanceLockProbe, TakesTheLockOfTheFolderItIsGiven)
{
    const QString folder = qEnvironmentVariable(kProbeFolder);
    if (folder.isEmpty()) {
        GTEST_SKIP() << "runs only as the second process of the tests above";
    }
    const auto lock = InstanceLock::acquire(folder);
    std::printf("lock: %s\n", lock ? "acquired" : "refused");
    std::fflush(stdout);
}

}  // namespace
}  // namespace sorvantik
