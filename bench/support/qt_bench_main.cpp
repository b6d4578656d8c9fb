#include <QCoreApplication>
#include <QString>

#include <benchmark/benchmark.h>

// The main of the benchmarks that run Qt's event loop (database, keychain, server): an application
// object named like the app's tests, so data paths never touch the teacher's own.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Sorvantik"));
    QCoreApplication::setApplicationName(QStringLiteral("sorvantik-bench"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
