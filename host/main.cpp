#include "app/app_main.h"
#include "app/core/database/connection/native.h"
#include "app/core/platform/instance_lock.h"
#include "host/host_window.h"
#include "packages/core/app_error.h"

#include <QApplication>
#include <QMessageBox>
#include <QQuickStyle>

#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    // QApplication, not QGuiApplication: QtCharts and the print dialog need widgets.
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Sorvantik"));
    QCoreApplication::setApplicationName(QStringLiteral("Sorvantik"));
    // The app's own Controls style; Basic for the controls it leaves out.
    QQuickStyle::setStyle(QStringLiteral("SorvantikStyle"));
    QQuickStyle::setFallbackStyle(QStringLiteral("Basic"));
    // Closing the main window ends the program.
    QGuiApplication::setQuitOnLastWindowClosed(true);

    // One instance per user and database: a second start says so and brings nothing else up.
    std::unique_ptr<sorvantik::InstanceLock> instance;
    QString refusal = sorvantik::InstanceLock::alreadyRunningMessage();
    try {
        instance = sorvantik::InstanceLock::acquire(sorvantik::documentsFolder());
    } catch (const sorvantik::AppError& error) {
        refusal = error.message();
    }
    if (!instance) {
        std::fprintf(stderr, "%s\n", refusal.toUtf8().constData());
        // Without a screen nobody could close the box.
        if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
            QMessageBox::warning(nullptr, QStringLiteral("Sorvantik"), refusal);
        }
        return 1;
    }

    sorvantik::HostWindow window;
    // Runs on by itself once the event loop turns; the window shows while start-up finishes.
    auto started = sorvantik::appMain(window.engine());
    window.view().show();
    return QApplication::exec();
}
