#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace kalupa {

// Calls fn(begin, end) for each line of `text`, byte offsets without the line
// break. CR LF, a lone CR and a lone LF each end one line; a line break at the
// very end starts no further line, so an empty text has no lines.
template <typename Fn>
void ForEachLine(std::string_view text, Fn&& fn) {
    // Line feeds are found with memchr, carriage returns only inside each
    // piece between them: two vectorised scans in the common case.
    const std::size_t size = text.size();
    const char* data = text.data();
    auto find = [data](char c, std::size_t from, std::size_t to) {
        const void* hit = std::memchr(data + from, c, to - from);
        return hit == nullptr ? to : static_cast<std::size_t>(static_cast<const char*>(hit) - data);
    };
    std::size_t begin = 0;
    while (begin < size) {
        const std::size_t lf = find('\n', begin, size);
        std::size_t p = begin;
        bool lfTaken = false;
        for (std::size_t cr = find('\r', p, lf); cr < lf; cr = find('\r', p, lf)) {
            fn(p, cr);
            p = cr + 1;
            if (p == lf) {
                lfTaken = true;  // CR LF is one line break
                break;
            }
        }
        if (!lfTaken && (lf < size || p < size)) {
            fn(p, lf);
        }
        begin = lf + 1;
    }
}

// `text` cut into parts for threads to share: at most `maxParts` of about
// equal size, none below `minPartBytes` (unless the whole is), each but the
// first starting right after a line feed, so that no line break (CR LF
// included) and no UTF-8 sequence is split between two parts. Parts may be
// empty; together they are the text.
std::vector<std::string_view> LineAlignedParts(std::string_view text, std::size_t minPartBytes,
                                               int maxParts);

// The text with every CR LF, lone CR and lone LF turned into one CR LF.
std::string NormalizeLineBreaks(std::string_view text);

// Appends `text` with each line feed written as `lineBreak`.
void AppendWithLineBreaks(std::string_view text, std::string_view lineBreak, std::string& out);

}  // namespace kalupa
