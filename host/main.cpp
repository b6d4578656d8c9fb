#include "app/app_main.h"
#include "host/host_window.h"

#include <QApplication>
#include <QQuickStyle>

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

    sorvantik::HostWindow window;
    // Runs on by itself once the event loop turns; the window shows while start-up finishes.
    auto started = sorvantik::appMain(window.engine());
    window.view().show();
    return QApplication::exec();
}
