// Process start to the first frame of the root view, offscreen: each iteration starts this
// program again in its child role, which does what the host program does and reports when the
// window has shown its first frame with the root view in it.
#include "app/app_main.h"
#include "host/host_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QQuickItem>
#include <QQuickStyle>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kChildFlag = "--startup-child";
// Set in main before the benchmarks run; the child role never reads it.
QString g_self;

int runChild(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Sorvantik"));
    QCoreApplication::setApplicationName(QStringLiteral("sorvantik-bench"));
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    sorvantik::HostWindow window;
    // Connected before the window is shown, so the first frame cannot be missed. Frames swapped
    // while there is no root object do not count. With `app` as context, the handler runs on the
    // main thread even if a render thread emits the signal.
    QObject::connect(&window.view(), &QQuickWindow::frameSwapped, &app, [&window] {
        if (window.view().rootObject() != nullptr) {
            std::puts("first-frame");
            // Standard output is a pipe here and so buffered; unflushed, the line would arrive at
            // exit and add the shutdown to the measured time.
            std::fflush(stdout);
            QCoreApplication::exit(0);
        }
    });
    auto started = sorvantik::appMain(window.engine());
    window.view().show();
    return QApplication::exec();
}

void BM_ProcessStartToFirstFrame(benchmark::State& state)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (auto _ : state) {
        QProcess child;
        child.setProcessEnvironment(environment);
        QElapsedTimer timer;
        timer.start();
        child.start(g_self, {QString::fromLatin1(kChildFlag)});
        QByteArray out;
        // Output is collected, so a marker split over two reads is still found. The loop also ends
        // when the child exits or stays silent for ten seconds.
        while (!out.contains("first-frame") && child.waitForReadyRead(10000)) {
            out += child.readAllStandardOutput();
        }
        // Taken before the wait for the child's exit, which is not part of the start.
        const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
        child.waitForFinished(10000);
        if (!out.contains("first-frame")) {
            state.SkipWithError("the child showed no first frame");
            return;
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_ProcessStartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv)
{
    // Checked before an application object exists: a process may have one, and the child needs a
    // QApplication.
    if (argc > 1 && std::strcmp(argv[1], kChildFlag) == 0) {
        return runChild(argc, argv);
    }
    QCoreApplication app(argc, argv);
    g_self = QCoreApplication::applicationFilePath();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
