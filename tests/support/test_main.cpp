#include <QApplication>

#include <gtest/gtest.h>

#ifdef SORVANTIK_LSAN_SUPPRESSIONS
// Read by LeakSanitizer at start, before main; LSAN_OPTIONS from the environment still applies.
extern "C" const char* __lsan_default_options()
{
    return "suppressions=" SORVANTIK_LSAN_SUPPRESSIONS;
}
#endif

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Sorvantik"));
    QCoreApplication::setApplicationName(QStringLiteral("sorvantik-tests"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
