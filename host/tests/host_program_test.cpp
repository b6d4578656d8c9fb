/*
 * Checks the desktop host at two levels: a HostWindow built inside the test process, and the
 * finished binary started as a child process. The in-process test looks at plug-ins, channels and
 * window properties first and at the root view only after appMain has run. The process tests pass
 * each child a temporary home through its environment, read standard output until a full line has
 * arrived, and then judge whether the child stays up, what it printed and how it ends.
 */
#include "app/app_main.h"
#include "host/host_window.h"
#include "sorvantik/build_info.h"

#include "tests/support/wait_for.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QQuickItem>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace sorvantik;

namespace {

// The program offscreen in a home of its own: never the user's data folder, whose lock a running
// app holds.
QProcessEnvironment programEnvironment(const QTemporaryDir& home)
{
    // The rest of the system environment is passed on, so the child still has PATH and the like.
    // The folders named here are not created, and `home` must outlive the child that uses them.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("HOME", home.filePath("home"));
    env.insert("XDG_DATA_HOME", home.filePath("data"));
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    env.insert("XDG_CACHE_HOME", home.filePath("cache"));
    env.insert("XDG_STATE_HOME", home.filePath("state"));
    return env;
}

}  // namespace

TEST(TestEnvironmentTest, HomeAndDataFoldersAreTemporaryForEveryTest)
{
    // The trailing slash keeps a sibling such as /tmpfoo from passing as a folder inside /tmp.
    // canonicalPath() is empty for a folder that does not exist, so each folder must exist as well
    // as lie in the right place.
    const QString temporary = QDir(QDir::tempPath()).canonicalPath() + u'/';
    for (const char* variable : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
        const QString folder = QDir(qEnvironmentVariable(variable)).canonicalPath();
        EXPECT_TRUE(folder.startsWith(temporary)) << variable << " = " << folder.toStdString();
    }
    EXPECT_TRUE(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).startsWith(temporary));
}

TEST(HostWindowTest, RegistersPluginsInOrderAndLoadsTheRootView)
{
    HostWindow window;
    // Everything up to the wait for appMain must hold from construction alone.
    EXPECT_EQ(window.engine().plugins->registered(), PlatformPlugins::registrationOrder());
    EXPECT_NE(window.engine().plugins->secureStore, nullptr);
    EXPECT_FALSE(window.engine().plugins->localAuth->isAvailable());
    EXPECT_TRUE(window.engine().channels->handler("sorvantik/file_replace").has_value());
    EXPECT_FALSE(window.engine().channels->handler("sorvantik/screen_protection").has_value());
    EXPECT_EQ(window.view().title(), "Sorvantik");
    EXPECT_EQ(window.view().minimumSize(), QSize(480, 600));

    sorvantik::test::waitFor(appMain(window.engine()));
    // Fatal checks, because the last line dereferences the root object.
    ASSERT_EQ(window.view().status(), QQuickView::Ready) << window.view().errors().size();
    ASSERT_NE(window.view().rootObject(), nullptr);
    EXPECT_EQ(window.view().rootObject()->objectName(), "sorvantikRoot");
}

TEST(HostProgramTest, StartsOffscreenAndPrintsTheBuildLine)
{
    const QString binary = QStringLiteral(SORVANTIK_HOST_BINARY);
    // Declared before the process, so it is destroyed after it: when an ASSERT leaves early,
    // QProcess ends the child before its home is deleted.
    QTemporaryDir home;
    QProcess process;
    process.setProcessEnvironment(programEnvironment(home));
    process.start(binary, {});
    ASSERT_TRUE(process.waitForStarted(10000));

    QByteArray out;
    // One read may bring only part of the line. The wait returns false after ten seconds without
    // output or when the child ends, so the loop cannot hang.
    while (!out.contains('\n') && process.waitForReadyRead(10000)) {
        out += process.readAllStandardOutput();
    }
    // The commit the build was configured from (forty zeros outside a git checkout).
    EXPECT_TRUE(out.startsWith(QByteArray("sorvantik build=") + buildinfo::kBuildId + '\n')) << out.constData();
    EXPECT_TRUE(QRegularExpression("^sorvantik build=[0-9a-f]{40}\n").match(QString::fromUtf8(out)).hasMatch());

    // Still running with its window: the root view loaded without QML errors.
    EXPECT_FALSE(process.waitForFinished(1500));
    // The wait above doubles as a 1.5 second window in which messages from loading the view can
    // arrive.
    const QByteArray err = process.readAllStandardError();
    EXPECT_FALSE(err.contains("qrc:")) << err.constData();
    EXPECT_FALSE(err.contains("is not a type")) << err.constData();

    process.terminate();
    EXPECT_TRUE(process.waitForFinished(10000));
}

TEST(HostProgramTest, ASecondStartSaysTheAppIsRunningAndEndsWithoutTouchingTheFirst)
{
    const QString binary = QStringLiteral(SORVANTIK_HOST_BINARY);
    QTemporaryDir home;
    // Both children get the same environment and so the same data folder; with separate homes they
    // would not meet.
    const QProcessEnvironment env = programEnvironment(home);
    QProcess first;
    first.setProcessEnvironment(env);
    first.start(binary, {});
    ASSERT_TRUE(first.waitForStarted(10000));
    QByteArray out;
    // Waiting for the first output line lets the first program get going before the second starts.
    while (!out.contains('\n') && first.waitForReadyRead(10000)) {
        out += first.readAllStandardOutput();
    }

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(binary, {});
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_TRUE(QString::fromUtf8(second.readAllStandardError()).contains(QStringLiteral("Sorvantik läuft bereits.")));
    // The first must outlive the refused start by at least half a second.
    EXPECT_FALSE(first.waitForFinished(500));

    first.terminate();
    EXPECT_TRUE(first.waitForFinished(10000));
}
