#include "tests/support/test_folders.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <utility>

namespace {

QtMessageHandler passOn = nullptr;

// Breaches of the app's wiring rules are logged, not thrown (a screen must not crash for them); in a
// test they fail the running test.
void failOnWiringBreach(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtCriticalMsg && context.category != nullptr
        && QByteArray(context.category) == QByteArrayLiteral("sorvantik.viewmodel")) {
        ADD_FAILURE() << message.toStdString();
    }
    passOn(type, context, message);
}

// A test never reads or writes the user's own folders (a running app holds its data folder's lock),
// nor do the programs it starts: both find a home of their own, gone when the tests end. Tests that
// need a folder of their own set these again.
void useTemporaryHome(const QTemporaryDir& home)
{
    const QDir root(home.path());
    const std::pair<const char*, const char*> folders[] = {
        {"HOME", "home"},
        {"XDG_DATA_HOME", "home/.local/share"},
        {"XDG_CONFIG_HOME", "home/.config"},
        {"XDG_CACHE_HOME", "home/.cache"},
        {"XDG_STATE_HOME", "home/.local/state"},
    };
    for (const auto& [variable, folder] : folders) {
        root.mkpath(QString::fromLatin1(folder));
        qputenv(variable, QFile::encodeName(root.filePath(QString::fromLatin1(folder))));
    }
}

}  // namespace

#ifdef SORVANTIK_LSAN_SUPPRESSIONS
// Read by LeakSanitizer at start, before main; LSAN_OPTIONS from the environment still applies.
extern "C" const char* __lsan_default_options()
{
    return "suppressions=" SORVANTIK_LSAN_SUPPRESSIONS;
}

// Qt and glib are built without frame pointers: the fast unwinder stops at their first frame, and
// the suppressions, which name frames a few levels up, would not match. A dozen frames suffice.
extern "C" const char* __asan_default_options()
{
    return "fast_unwind_on_malloc=0:malloc_context_size=12"
#ifdef SORVANTIK_SYMBOLIZER
           ":external_symbolizer_path=" SORVANTIK_SYMBOLIZER
#endif
        ;
}
#endif

int main(int argc, char** argv)
{
    const QTemporaryDir home;
    if (!home.isValid()) {
        return 2;
    }
    useTemporaryHome(home);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Sorvantik"));
    QCoreApplication::setApplicationName(QStringLiteral("sorvantik-tests"));
    passOn = qInstallMessageHandler(failOnWiringBreach);
    ::testing::InitGoogleTest(&argc, argv);
    if (const std::optional<sorvantik::test::TestFolders> folders =
            sorvantik::test::TestFolders::fromArguments(argc, argv)) {
        return folders->run();
    }
    return RUN_ALL_TESTS();
}
