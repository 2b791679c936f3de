/*
 * Builds the index of line starts in two parallel passes over the same parts of the text, then
 * answers lookups by binary search. The first pass counts lines, the sums of the counts give each
 * part its place in the vector, and the second pass writes the offsets there without locks. Only
 * one of the two vectors is filled, chosen by the text's size.
 */
#include "platform/line_starts.h"

#include <algorithm>
#include <limits>

#include "platform/huge_pages.h"
#include "platform/parallel_for.h"
#include "platform/text_lines.h"

namespace kalupa {
namespace {

// Below this a part is not worth a thread of its own.
constexpr std::size_t kPartBytes = std::size_t{4} << 20;

}  // namespace

LineStarts::LineStarts(std::string_view text, int threads) {
    if (text.size() <= std::numeric_limits<std::uint32_t>::max()) {
        find(text, threads, narrow_);
    } else {
        find(text, threads, wide_);
    }
}

template <typename Offset>
void LineStarts::find(std::string_view text, int threads, std::vector<Offset>& starts) {
    // Each part but the first starts right after a line feed, so the lines
    // of the parts are the lines of the whole.
    const std::vector<std::string_view> parts = LineAlignedParts(text, kPartBytes, threads);
    const std::size_t count = parts.size();
    std::vector<std::size_t> lines(count + 1, 0);
    std::vector<std::size_t> longest(count, 0);
    RunInParts(static_cast<int>(count), [&](int p) {
        const auto k = static_cast<std::size_t>(p);
        std::size_t n = 0;
        std::size_t most = 0;
        ForEachLine(parts[k], [&](std::size_t begin, std::size_t end) {
            ++n;
            most = std::max(most, end - begin);
        });
        // Each part writes only its own slots, one place further on, so that lines[0] stays 0 for
        // the sums.
        lines[k + 1] = n;
        longest[k] = most;
    });
    // Counts of 3, 5 and 2 turn into 0, 3, 8, 10: part 1 writes from index 3, and the last value
    // is the total.
    for (std::size_t k = 0; k < count; ++k) {
        lines[k + 1] += lines[k];
    }
    longest_ = count == 0 ? 0 : *std::max_element(longest.begin(), longest.end());
    ReserveHuge(starts, lines[count]);
    starts.resize(lines[count]);
    RunInParts(static_cast<int>(count), [&](int p) {
        const auto k = static_cast<std::size_t>(p);
        const auto base = static_cast<std::size_t>(parts[k].data() - text.data());
        Offset* out = starts.data() + lines[k];
        ForEachLine(parts[k], [&](std::size_t begin, std::size_t) {
            *out++ = static_cast<Offset>(base + begin);
        });
    });
}

// For starts 0, 4 and 9, offset 4 gives 2, so the line holding an offset has the index one below
// the result.
std::size_t LineStarts::countUpTo(std::size_t offset) const {
    if (narrow_.empty()) {
        return static_cast<std::size_t>(std::upper_bound(wide_.begin(), wide_.end(), offset) -
                                        wide_.begin());
    }
    // No narrow start lies above this value, so all lines count; the cast below would turn larger
    // offsets into small ones.
    if (offset >= std::numeric_limits<std::uint32_t>::max()) {
        return narrow_.size();
    }
    return static_cast<std::size_t>(
        std::upper_bound(narrow_.begin(), narrow_.end(), static_cast<std::uint32_t>(offset)) -
        narrow_.begin());
}

}  // namespace kalupa
