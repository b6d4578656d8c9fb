#include <QApplication>
#include <QByteArray>
#include <QLoggingCategory>

#include <gtest/gtest.h>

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

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Sorvantik"));
    QCoreApplication::setApplicationName(QStringLiteral("sorvantik-tests"));
    passOn = qInstallMessageHandler(failOnWiringBreach);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
