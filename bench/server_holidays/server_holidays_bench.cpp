// The account server's start-up until it prints its ports, and its resident memory then: with the
// holiday data set built into it (ours: every CSV file read at start) and with the small sample it
// shipped before (raw: the sample imported into its data folder and read as JSON, as before).
// Real time per iteration is the start-up; "rss_mib" the resident memory once it listens;
// "process_cpu_us" the server's own CPU time until then.
//
//   build-release/bench/bench_server_holidays --benchmark_repetitions=3
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <unistd.h>

namespace {

struct Started
{
    double seconds = 0;
    double rssMib = 0;
    double cpuUs = 0;
};

QByteArray procFile(qint64 pid, const char* name)
{
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

double residentMib(qint64 pid)
{
    for (const QByteArray& line : procFile(pid, "status").split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
        }
    }
    return 0;
}

// utime and stime, fields 14 and 15 of /proc/<pid>/stat (after the command's closing parenthesis).
double cpuMicroseconds(qint64 pid)
{
    const QByteArray stat = procFile(pid, "stat");
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13) {
        return 0;
    }
    return (fields[11].toDouble() + fields[12].toDouble()) * 1e6 / double(::sysconf(_SC_CLK_TCK));
}

Started startOnce(const QString& dataDir, benchmark::State& state)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer timer;
    timer.start();
    process.start(QStringLiteral(SORVANTIK_SERVER_BINARY),
                  {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data-dir"), dataDir});
    while (!process.canReadLine()) {
        if (!process.waitForReadyRead(20000)) {
            state.SkipWithError(("no ports: " + process.readAllStandardError().toStdString()).c_str());
            process.kill();
            process.waitForFinished(5000);
            return {};
        }
    }
    Started started;
    started.seconds = double(timer.nsecsElapsed()) / 1e9;
    started.rssMib = residentMib(process.processId());
    started.cpuUs = cpuMicroseconds(process.processId());
    process.terminate();
    process.waitForFinished(10000);
    return started;
}

void run(benchmark::State& state, const QString& dataDir)
{
    startOnce(dataDir, state);  // the database file is made once, outside the measure
    double rss = 0;
    double cpu = 0;
    for (auto _ : state) {
        const Started started = startOnce(dataDir, state);
        state.SetIterationTime(started.seconds);
        rss += started.rssMib;
        cpu += started.cpuUs;
    }
    state.counters["rss_mib"] = rss / double(state.iterations());
    state.counters["process_cpu_us"] = cpu / double(state.iterations());
}

void BM_ServerStart_raw(benchmark::State& state)
{
    QTemporaryDir data;
    QFile::copy(QStringLiteral(SORVANTIK_SAMPLE_HOLIDAYS), QDir(data.path()).filePath(QStringLiteral("holidays.json")));
    run(state, data.path());
}

void BM_ServerStart_ours(benchmark::State& state)
{
    QTemporaryDir data;
    run(state, data.path());
}

}  // namespace

BENCHMARK(BM_ServerStart_raw)->Name("ServerStart/raw")->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ServerStart_ours)
    ->Name("ServerStart/ours")
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
