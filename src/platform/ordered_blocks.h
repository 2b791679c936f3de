#pragma once

#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

namespace kalupa {

// Makes the texts of `blocks` blocks side by side and hands them to
// write(text) in block order, on this thread. Each thread renders with a
// worker of its own, workers[t]: render(worker, block, text) fills `text`
// (cleared, its buffer reused) with block `block`. At most two blocks a
// worker are made ahead of the writer, so memory stays bounded whatever the
// number of blocks.
//
// The first exception a render throws stops the rest and is rethrown once
// every thread has ended; the blocks written before it stay written. A thread
// that cannot be started leaves its blocks to the others.
template <typename Worker, typename Render, typename Write>
void RenderBlocksInOrder(int blocks, std::vector<Worker>& workers, Render&& render, Write&& write) {
    const int window = 2 * static_cast<int>(workers.size());
    std::vector<std::optional<std::string>> ready(static_cast<std::size_t>(window));
    std::vector<std::string> spare;  // the buffers of written blocks
    std::mutex mutex;
    std::condition_variable changed;
    int nextBlock = 0;
    int written = 0;
    std::exception_ptr failure;

    // The next block to make and a buffer for it; false when there is none.
    auto takeBlock = [&](int& block, std::string& text) {
        std::unique_lock lock(mutex);
        changed.wait(
            lock, [&] { return nextBlock >= blocks || nextBlock < written + window || failure; });
        if (nextBlock >= blocks || failure) {
            return false;
        }
        block = nextBlock++;
        if (!spare.empty()) {
            text = std::move(spare.back());
            spare.pop_back();
        }
        return true;
    };
    auto work = [&](Worker& worker) {
        int block = 0;
        std::string text;
        while (takeBlock(block, text)) {
            text.clear();
            try {
                render(worker, block, text);
            } catch (...) {
                std::lock_guard lock(mutex);
                failure = std::current_exception();
                changed.notify_all();
                return;
            }
            std::lock_guard lock(mutex);
            ready[static_cast<std::size_t>(block % window)] = std::move(text);
            text = std::string();
            changed.notify_all();
        }
    };

    std::vector<std::thread> pool;
    for (Worker& worker : workers) {
        try {
            pool.emplace_back(work, std::ref(worker));
        } catch (const std::system_error&) {
            if (pool.empty()) {
                throw;  // nothing started, nothing to wait for
            }
            break;
        }
    }
    for (int block = 0; block < blocks; ++block) {
        std::string text;
        {
            std::unique_lock lock(mutex);
            const auto slot = static_cast<std::size_t>(block % window);
            changed.wait(lock, [&] { return ready[slot].has_value() || failure; });
            if (failure) {
                break;
            }
            text = std::move(*ready[slot]);
            ready[slot].reset();
            written = block + 1;
            changed.notify_all();
        }
        write(std::string_view(text));
        std::lock_guard lock(mutex);
        spare.push_back(std::move(text));
    }
    for (std::thread& t : pool) {
        t.join();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

}  // namespace kalupa
