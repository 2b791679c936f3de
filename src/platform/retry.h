#pragma once

#include <chrono>
#include <string>
#include <thread>

namespace kalupa {

// Calls `attempt` until it succeeds (returns "") or `keepTrying` has passed
// since the first call, with `pause` between calls; returns the last answer.
// For a step that the other side may allow a moment later, such as a
// compositor that gives the focus only once its overview has closed.
template <class Attempt>
std::string RetryFor(std::chrono::milliseconds keepTrying, std::chrono::milliseconds pause,
                     Attempt&& attempt) {
    const auto deadline = std::chrono::steady_clock::now() + keepTrying;
    for (;;) {
        std::string why = attempt();
        if (why.empty() || std::chrono::steady_clock::now() + pause >= deadline) {
            return why;
        }
        std::this_thread::sleep_for(pause);
    }
}

}  // namespace kalupa
