#pragma once

// The highest resident size of this process since the last reset, in KiB (Linux: VmHWM, reset
// through /proc/self/clear_refs), for benches that report peak memory beside time.
#include <fstream>
#include <string>

namespace sorvantik::bench {

inline void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

inline double peakKiB()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stod(line.substr(6));
        }
    }
    return 0;
}

}  // namespace sorvantik::bench
