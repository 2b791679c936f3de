/*
 * Indexes a text's lines in two passes over the same line-aligned parts: the first counts line
 * breaks, the second stores each line's offsets and tabs. A worker writes only the slots of its
 * own part, so the passes share no counter. The code relies on RunInParts returning once all parts
 * are done, because the sums after each pass read those slots.
 */
#include "cells/line_index.h"

#include <algorithm>
#include <string>

#include "cells/cell_grid.h"
#include "cells/line_scan.h"
#include "platform/error.h"
#include "platform/huge_pages.h"
#include "platform/parallel_for.h"
#include "platform/text_lines.h"

namespace kalupa {
namespace {

// Parts of this size or more go to a thread of their own.
constexpr std::size_t kPartBytes = std::size_t{1} << 22;

// Line breaks of a part: LF, CR LF or a lone CR.
std::size_t countLineBreaks(std::string_view part) {
    std::size_t count = static_cast<std::size_t>(std::count(part.begin(), part.end(), '\n'));
    for (std::size_t cr = part.find('\r'); cr != std::string_view::npos;
         cr = part.find('\r', cr + 1)) {
        // The CR of a CR LF adds nothing, as its LF is already counted: "a\r\nb\rc" gives 1 + 0 +
        // 1 = 2.
        count += cr + 1 < part.size() && part[cr + 1] == '\n' ? 0 : 1;
    }
    return count;
}

}  // namespace

LineIndex::LineIndex(std::string_view text, int threads, std::size_t maxLines) {
    const std::vector<std::string_view> parts = LineAlignedParts(text, kPartBytes, threads);
    const int count = static_cast<int>(parts.size());
    std::vector<std::size_t> breaks(parts.size(), 0);
    RunInParts(count,
               [&](int p) { breaks[static_cast<std::size_t>(p)] = countLineBreaks(parts[p]); });
    std::size_t allBreaks = 0;
    for (const std::size_t b : breaks) {
        allBreaks += b;
    }
    if (allBreaks >= maxLines) {
        throw TableTooLarge();
    }
    parts_.resize(parts.size());
    std::vector<std::size_t> partTabs(parts.size(), 0);
    RunInParts(count, [&](int p) {
        const auto i = static_cast<std::size_t>(p);
        const std::string_view part = parts[i];
        // Parts are views into the text, so the pointer difference turns part offsets into text
        // offsets.
        const auto offset = static_cast<std::size_t>(part.data() - text.data());
        std::vector<Line>& mine = parts_[i];
        // One line per break, and one more for an unterminated last line.
        ReserveHuge(mine, breaks[i] + 1);
        // Line ends and tabs in one pass.
        std::size_t most = 0;
        ForEachLineWithTabs(part, [&](std::size_t begin, std::size_t end, std::size_t tabs) {
            mine.push_back({offset + begin, offset + end, tabs});
            most = std::max(most, tabs);
        });
        partTabs[i] = most;
    });
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        // Taken before the part is added: parts of 3, 2 and 4 lines start at 0, 3 and 5.
        firstLine_.push_back(lineCount_);
        lineCount_ += parts_[i].size();
        maxTabs_ = std::max(maxTabs_, partTabs[i]);
    }
}

}  // namespace kalupa
