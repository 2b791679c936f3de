#pragma once

#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace kalupa {

// Runs fn(part) for part 0 to parts - 1, each on a thread of its own, and
// waits for all; the first exception thrown by any part is rethrown. With one
// part, or where no thread can be started, fn runs on the calling thread.
template <typename Fn>
void RunInParts(int parts, Fn&& fn) {
    if (parts <= 1) {
        fn(0);
        return;
    }
    std::vector<std::exception_ptr> failures(static_cast<std::size_t>(parts));
    std::vector<std::thread> threads;
    threads.reserve(static_cast<std::size_t>(parts));
    for (int part = 0; part < parts; ++part) {
        auto run = [&fn, &failures, part] {
            try {
                fn(part);
            } catch (...) {
                failures[static_cast<std::size_t>(part)] = std::current_exception();
            }
        };
        try {
            threads.emplace_back(run);
        } catch (const std::system_error&) {
            run();  // no thread to be had: the part runs here, with the same result
        }
    }
    for (std::thread& t : threads) {
        t.join();
    }
    for (const std::exception_ptr& failure : failures) {
        if (failure) {
            std::rethrow_exception(failure);
        }
    }
}

}  // namespace kalupa
