#pragma once

#include <algorithm>
#include <thread>

namespace kalupa {

// Threads the window's large steps (cutting a text into cells, rendering its
// markup, finding the lines of a view) run on: the machine's cores, up to 8,
// beyond which a million rows gain little and the desktop's other programs
// would wait.
inline int WindowWorkerThreads() {
    return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 8);
}

}  // namespace kalupa
