#pragma once

// The memory of the running process as Linux reports it, for the window's
// measurements.

#include <fstream>
#include <string>

namespace kalupa::bench {

// A figure of /proc/self/status in MB: "VmRSS:" now, "VmHWM:" the peak so
// far; -1 when the line is missing.
inline double StatusMb(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word) {
        if (word == key) {
            long kb = 0;
            status >> kb;
            return static_cast<double>(kb) / 1024.0;
        }
    }
    return -1;
}

}  // namespace kalupa::bench
