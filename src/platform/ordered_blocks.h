#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

namespace kalupa {

namespace ordered_blocks_detail {

// Stops a render whose hand-over waits while another block has failed.
struct Stopped {};

template <typename Text, typename Worker, typename Render, typename Write>
void Run(int blocks, std::vector<Worker>& workers, Render& render, Write& write) {
    const int window = 2 * static_cast<int>(workers.size());
    std::vector<std::optional<Text>> ready(static_cast<std::size_t>(window));
    std::vector<Text> spare;  // the buffers of written blocks
    std::mutex mutex;
    std::condition_variable changed;
    int nextBlock = 0;
    int written = 0;   // blocks taken by the writer
    int finished = 0;  // blocks the writer has written whole
    std::exception_ptr failure;

    // The next block to make and a buffer for it; false when there is none.
    auto takeBlock = [&](int& block, Text& text) {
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
        Text text;
        while (takeBlock(block, text)) {
            text.clear();
            // Once every block before this one is written, the writer waits
            // for this one: the part made so far may go out at once.
            auto handOver = [&, block](Text& part) {
                {
                    std::unique_lock lock(mutex);
                    changed.wait(lock, [&] { return finished == block || failure; });
                    if (failure) {
                        throw Stopped{};
                    }
                }
                write(std::string_view(part));
                part.clear();
            };
            try {
                render(worker, block, text, handOver);
            } catch (...) {
                std::lock_guard lock(mutex);
                if (!failure) {
                    failure = std::current_exception();
                }
                changed.notify_all();
                return;
            }
            std::lock_guard lock(mutex);
            ready[static_cast<std::size_t>(block % window)] = std::move(text);
            text = Text();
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
        Text text;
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
        finished = block + 1;
        spare.push_back(std::move(text));
        changed.notify_all();
    }
    for (std::thread& t : pool) {
        t.join();
    }
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const Stopped&) {
            // only the consequence of a failure reported elsewhere
        }
    }
}

}  // namespace ordered_blocks_detail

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
    auto whole = [&render](Worker& worker, int block, std::string& text, auto&) {
        render(worker, block, text);
    };
    ordered_blocks_detail::Run<std::string>(blocks, workers, whole, write);
}

// The same with texts of type Text (a std::string or a ByteBuffer) and a
// render that may find its block larger than it should hold:
// render(worker, block, text, handOver) may call handOver(text) to have the
// part made so far written (on its own thread, once every earlier block is
// written) and `text` cleared. write may then also be called from the
// rendering threads, never two calls at once and always in order.
template <typename Text, typename Worker, typename Render, typename Write>
void RenderBlocksInOrderHandingOver(int blocks, std::vector<Worker>& workers, Render&& render,
                                    Write&& write) {
    ordered_blocks_detail::Run<Text>(blocks, workers, render, write);
}

// The same for an output that takes bytes at any place (a regular file):
// each thread renders a block and, once every earlier block has taken its
// place, takes the next bytes of the output for it and writes them itself
// with writeAt(offset, text), side by side with the other threads. The
// blocks' bytes follow each other from `start`; returns where they end. A
// thread holds one block at a time, so memory stays bounded.
template <typename Text, typename Worker, typename Render, typename WriteAt>
std::uint64_t RenderBlocksAtOffsets(int blocks, std::vector<Worker>& workers, Render&& render,
                                    WriteAt&& writeAt, std::uint64_t start) {
    std::mutex mutex;
    std::condition_variable changed;
    int nextBlock = 0;
    int placed = 0;  // blocks whose bytes have their place
    std::uint64_t end = start;
    std::exception_ptr failure;

    // The place of `size` more bytes of block `block`, once every block before
    // it has its place; `last` when they end the block.
    auto place = [&](int block, std::size_t size, bool last) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return placed == block || failure; });
        if (failure) {
            throw ordered_blocks_detail::Stopped{};
        }
        const std::uint64_t at = end;
        end += size;
        if (last) {
            placed = block + 1;
            changed.notify_all();
        }
        return at;
    };
    auto work = [&](Worker& worker) {
        Text text;
        for (;;) {
            int block = 0;
            {
                std::lock_guard lock(mutex);
                if (nextBlock >= blocks || failure) {
                    return;
                }
                block = nextBlock++;
            }
            try {
                text.clear();
                auto handOver = [&, block](Text& part) {
                    const std::string_view bytes(part);
                    writeAt(place(block, bytes.size(), false), bytes);
                    part.clear();
                };
                render(worker, block, text, handOver);
                const std::string_view bytes(text);
                writeAt(place(block, bytes.size(), true), bytes);
            } catch (...) {
                std::lock_guard lock(mutex);
                if (!failure) {
                    failure = std::current_exception();
                }
                changed.notify_all();
                return;
            }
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
    for (std::thread& t : pool) {
        t.join();
    }
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const ordered_blocks_detail::Stopped&) {
            // only the consequence of a failure reported elsewhere
        }
    }
    return end;
}

}  // namespace kalupa
