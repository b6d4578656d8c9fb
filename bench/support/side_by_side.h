#pragma once

// Prints every benchmark as usual, then the figures of each pair of one run on one line with their
// ratio, so the reader needs no second program. A pair is two benchmarks whose names differ in one
// path segment: "<Case>/raw" and "<Case>/ours" by default, or other segments given to the reporter
// ("capture_off" and "capture_on"). Real and CPU time are both given (on a busy machine they part);
// the rate follows the benchmark's own clock. The counters "median_us" and "process_cpu_us", when set,
// are compared too.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <ctime>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace sorvantik::bench {

class SideBySideReporter : public benchmark::ConsoleReporter
{
public:
    using Sides = std::pair<std::string, std::string>;

    explicit SideBySideReporter(std::vector<Sides> sides = {{"raw", "ours"}})
        : m_sides(std::move(sides))
    {
    }

    void ReportRuns(const std::vector<Run>& reports) override
    {
        ConsoleReporter::ReportRuns(reports);
        for (const Run& run : reports) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0) {
                continue;
            }
            const std::vector<std::string> segments = split(run.run_name.str());
            for (std::size_t s = 0; s < m_sides.size(); ++s) {
                for (std::size_t i = 0; i < segments.size(); ++i) {
                    const bool left = segments[i] == m_sides[s].first;
                    if (!left && segments[i] != m_sides[s].second) {
                        continue;
                    }
                    std::string key;
                    for (std::size_t j = 0; j < segments.size(); ++j) {
                        if (j != i) {
                            key += (key.empty() ? "" : "/") + segments[j];
                        }
                    }
                    Table& table = m_tables[s];
                    if (!table.figures.count(key)) {
                        table.order.push_back(key);
                    }
                    (left ? table.figures[key].first : table.figures[key].second) = measure(run);
                }
            }
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (std::size_t s = 0; s < m_sides.size(); ++s) {
            const auto& [leftName, rightName] = m_sides[s];
            Table& table = m_tables[s];
            const bool anyPair = std::any_of(table.figures.begin(), table.figures.end(), [](const auto& entry) {
                return entry.second.first.seen && entry.second.second.seen;
            });
            if (!anyPair) {
                continue;
            }
            print("\n%s and %s side by side (same run)\n", leftName.c_str(), rightName.c_str());
            print("%-52s %16s %16s %10s\n", "case", leftName.c_str(), rightName.c_str(),
                  (rightName + "/" + leftName).c_str());
            for (const std::string& key : table.order) {
                const auto& [left, right] = table.figures[key];
                if (!left.seen || !right.seen) {
                    continue;
                }
                line(key + " real time/iteration", left.perIterationUs, right.perIterationUs, "us");
                line(key + " cpu time/iteration", left.cpuPerIterationUs, right.cpuPerIterationUs, "us");
                if (left.perSecond > 0 && right.perSecond > 0) {
                    print("%-52s %14.0f/s %14.0f/s %9.2fx\n", (key + " rate").c_str(), left.perSecond, right.perSecond,
                          left.perSecond / right.perSecond);
                }
                if (left.medianUs > 0 && right.medianUs > 0) {
                    line(key + " median", left.medianUs, right.medianUs, "us");
                }
                if (left.processCpuUs > 0 && right.processCpuUs > 0) {
                    line(key + " process cpu/iteration", left.processCpuUs, right.processCpuUs, "us");
                }
            }
        }
        GetOutputStream().flush();
    }

private:
    struct Measure
    {
        bool seen = false;
        double perIterationUs = 0;
        double cpuPerIterationUs = 0;
        double perSecond = 0;
        double medianUs = 0;
        double processCpuUs = 0;
    };
    struct Table
    {
        std::map<std::string, std::pair<Measure, Measure>> figures;
        std::vector<std::string> order;
    };

    static std::vector<std::string> split(const std::string& name)
    {
        std::vector<std::string> segments(1);
        for (char c : name) {
            if (c == '/') {
                segments.emplace_back();
            } else {
                segments.back() += c;
            }
        }
        return segments;
    }

    static Measure measure(const Run& run)
    {
        Measure m;
        m.seen = true;
        m.perIterationUs = run.real_accumulated_time / double(run.iterations) * 1e6;
        m.cpuPerIterationUs = run.cpu_accumulated_time / double(run.iterations) * 1e6;
        if (const auto it = run.counters.find("items_per_second"); it != run.counters.end()) {
            m.perSecond = it->second.value;
        }
        if (const auto it = run.counters.find("median_us"); it != run.counters.end()) {
            m.medianUs = it->second.value;
        }
        if (const auto it = run.counters.find("process_cpu_us"); it != run.counters.end()) {
            m.processCpuUs = it->second.value;
        }
        return m;
    }

    template<typename... A>
    void print(const char* format, A... args)
    {
        char text[256];
        std::snprintf(text, sizeof text, format, args...);
        GetOutputStream() << text;
    }

    void line(const std::string& label, double left, double right, const char* unit)
    {
        print("%-52s %13.3f %s %13.3f %s %9.2fx\n", label.c_str(), left, unit, right, unit, right / left);
    }

    std::vector<Sides> m_sides;
    std::map<std::size_t, Table> m_tables;
};

// Times each iteration and reports the median as the counter "median_us".
class Medians
{
public:
    void start() { m_started = std::chrono::steady_clock::now(); }
    void stop() { m_samples.push_back(std::chrono::steady_clock::now() - m_started); }
    void report(benchmark::State& state)
    {
        if (m_samples.empty()) {
            return;
        }
        std::nth_element(m_samples.begin(), m_samples.begin() + std::ptrdiff_t(m_samples.size() / 2), m_samples.end());
        state.counters["median_us"] =
            std::chrono::duration<double, std::micro>(m_samples[m_samples.size() / 2]).count();
    }

private:
    std::chrono::steady_clock::time_point m_started;
    std::vector<std::chrono::steady_clock::duration> m_samples;
};

// The CPU time of every thread of the process over the iterations (the benchmark's own CPU time is the
// calling thread's), reported per iteration as the counter "process_cpu_us": what a worker thread
// spends, spinning included, shows here.
class ProcessCpu
{
public:
    void start() { m_started = now(); }
    // Leaves out what runs until resume(): the work a benchmark does with its timing paused.
    void pause() { m_pausedAt = now(); }
    void resume() { m_paused += now() - m_pausedAt; }
    void report(benchmark::State& state) const
    {
        if (state.iterations() > 0) {
            state.counters["process_cpu_us"] = (now() - m_started - m_paused) / double(state.iterations());
        }
    }

private:
    static double now()
    {
        timespec time{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
        return double(time.tv_sec) * 1e6 + double(time.tv_nsec) / 1e3;
    }

    double m_started = 0;
    double m_pausedAt = 0;
    double m_paused = 0;
};

// Runs the benchmarks given on the command line with the side-by-side tables at the end.
inline int runSideBySide(int argc, char** argv, std::vector<SideBySideReporter::Sides> sides = {{"raw", "ours"}})
{
    benchmark::Initialize(&argc, argv);
    SideBySideReporter reporter(std::move(sides));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace sorvantik::bench
