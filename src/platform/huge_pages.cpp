/*
 * Advises the kernel about the pages behind large buffers: to use huge ones, to fault them in
 * early, or to take them back. Each function turns a byte range into whole pages by rounding its
 * start up and its end down, so bytes outside the range are not affected. The results of madvise
 * are ignored, since the calls are only hints for speed and memory use.
 */
#include "platform/huge_pages.h"

#include <sys/mman.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>

#include "platform/parallel_for.h"

namespace kalupa {
namespace {

constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;

}  // namespace

void PopulatePages(void* data, std::size_t bytes, int threads) {
#ifdef MADV_POPULATE_WRITE
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    // Whole huge pages each, so that no two threads fault the same one.
    const std::uintptr_t first = (begin + page - 1) & ~(page - 1);
    const std::uintptr_t end = (begin + bytes) & ~(page - 1);
    if (end <= first) {
        return;
    }
    // One slice for each full 16 MiB, at least one and at most one a thread: 100 MiB on 8 threads
    // gives 6 slices, each rounded up to 18 MiB, the last one taking the remaining 10.
    const std::uintptr_t slices = std::clamp<std::uintptr_t>(
        (end - first) / (8 * kHuge), 1, static_cast<std::uintptr_t>(std::max(threads, 1)));
    const std::uintptr_t slice = ((end - first) / slices + kHuge - 1) & ~(kHuge - 1);
    RunInParts(static_cast<int>(slices), [&](int part) {
        const std::uintptr_t from = first + slice * static_cast<std::uintptr_t>(part);
        const std::uintptr_t to = std::min(end, from + slice);
        // Rounding up can leave the last part nothing: 161 MiB in 10 slices of 18 MiB is covered
        // by nine.
        if (from < to) {
            ::madvise(static_cast<char*>(data) + (from - begin), to - from, MADV_POPULATE_WRITE);
        }
    });
#else
    (void)data;
    (void)bytes;
    (void)threads;
#endif
}

void ReleasePagesAfter(void* data, std::size_t used, std::size_t capacity) {
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    // The page holding the last used byte is kept. With 4096-byte pages, an aligned buffer, 5000
    // bytes used and a capacity of 20000, the bytes from 8192 to 16384 are released.
    const std::uintptr_t first = (begin + used + page - 1) & ~(page - 1);
    const std::uintptr_t end = (begin + capacity) & ~(page - 1);
    if (end > first) {
        ::madvise(static_cast<char*>(data) + (first - begin), end - first, MADV_DONTNEED);
    }
}

void AdviseHugePages(const void* data, std::size_t bytes) {
    // From 4 MiB on, a buffer holds at least one aligned 2 MiB page wherever it starts.
    if (bytes < 2 * kHuge) {
        return;
    }
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (begin + kHuge - 1) & ~(kHuge - 1);
    const std::uintptr_t last = (begin + bytes) & ~(kHuge - 1);
    if (last > first) {
#ifdef MADV_HUGEPAGE
        // The address found from the buffer's own, so that it keeps its origin.
        char* const start = const_cast<char*>(static_cast<const char*>(data)) + (first - begin);
        ::madvise(start, last - first, MADV_HUGEPAGE);
#endif
    }
}

void ReleasePages(const void* data, std::size_t bytes) {
    constexpr std::uintptr_t kPage = 4096;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (begin + kPage - 1) & ~(kPage - 1);
    const std::uintptr_t last = (begin + bytes) & ~(kPage - 1);
    if (last > first) {
        char* const start = const_cast<char*>(static_cast<const char*>(data)) + (first - begin);
        ::madvise(start, last - first, MADV_DONTNEED);
    }
}

}  // namespace kalupa
