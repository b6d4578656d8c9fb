#pragma once

// A watch's answer to one write, timed: each iteration runs `write(round)` (rounds count from 1), then
// the event loop until the watch delivered again; process_cpu_us is reported as with ProcessCpu.
#include "bench/support/side_by_side.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace sorvantik::bench {

// Runs events until `delivered` is above `before`.
inline void awaitDelivery(const int& delivered, int before)
{
    while (delivered <= before) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

template<typename Write>
void timeWatchedWrites(benchmark::State& state, const int& delivered, Write write)
{
    awaitDelivery(delivered, 0);
    int round = 0;
    ProcessCpu cpu;
    cpu.start();
    for (auto _ : state) {
        const int before = delivered;
        write(++round);
        awaitDelivery(delivered, before);
    }
    cpu.report(state);
}

}  // namespace sorvantik::bench
