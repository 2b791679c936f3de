#pragma once

#include <cstddef>

namespace kalupa {

// Asks the kernel to back a large, not yet touched buffer with huge pages.
// Touching memory page by page costs more than the conversion itself on large
// tables; with 2 MB pages the faults almost vanish. Small buffers are left
// alone, and a kernel that declines changes nothing.
void AdviseHugePages(const void* data, std::size_t bytes);

// Gives the memory of the whole pages inside [data, data + bytes) back to
// the system while the buffer stays allocated: what was there reads as zero
// bytes from now on. For a large buffer whose start is read and no longer
// needed while its end is still read.
void ReleasePages(const void* data, std::size_t bytes);

// Faults in the pages of bytes [0, bytes) of a buffer not yet written, on up
// to `threads` threads side by side: the kernel clears each page it gives,
// and a buffer of hundreds of megabytes filled by one thread waits on that
// clearing page by page. Pages already there are left as they are; a
// kernel that cannot changes nothing.
void PopulatePages(void* data, std::size_t bytes, int threads);

// Gives back the whole pages of bytes [used, capacity) of a buffer, which
// read as zeros when written again: the room populated beyond what was
// written.
void ReleasePagesAfter(void* data, std::size_t used, std::size_t capacity);

// Reserves `capacity` elements in a vector-like container and advises the new
// buffer before anything touches it.
template <typename Container>
void ReserveHuge(Container& c, std::size_t capacity) {
    if (capacity > c.capacity()) {
        c.reserve(capacity);
        AdviseHugePages(c.data(), c.capacity() * sizeof(*c.data()));
    }
}

}  // namespace kalupa
