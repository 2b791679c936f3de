#include "platform/huge_pages.h"

#include <sys/mman.h>

#include <cstdint>

namespace kalupa {

void AdviseHugePages(const void* data, std::size_t bytes) {
    constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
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
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
    }
}

}  // namespace kalupa
