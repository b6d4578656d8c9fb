#include "bench/support/side_by_side.h"

#include <QCoreApplication>
#include <QString>

// The main of the benchmarks that run Qt's event loop (database, keychain, server): an application
// object named like the app's tests, so data paths never touch the teacher's own; pairs of raw and
// project figures, and of capture off and on, are printed side by side at the end.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Sorvantik"));
    QCoreApplication::setApplicationName(QStringLiteral("sorvantik-bench"));
    return sorvantik::bench::runSideBySide(argc, argv, {{"raw", "ours"}, {"capture_off", "capture_on"}});
}
