#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kalupa {

// The set bits of a 16-bit mask, without the library call that a machine
// without POPCNT would make.
inline std::size_t BitCount16(unsigned bits) {
    bits = bits - ((bits >> 1) & 0x5555u);
    bits = (bits & 0x3333u) + ((bits >> 2) & 0x3333u);
    bits = (bits + (bits >> 4)) & 0x0F0Fu;
    return (bits + (bits >> 8)) & 0x1Fu;
}

// The lines of a text and the tabs in each, found in one pass: calls
// fn(begin, end, tabs) for each line, byte offsets without the line break.
// CR LF, a lone CR and a lone LF each end one line; a line break at the very
// end starts no further line, so an empty text has no lines (as ForEachLine).
// Sixteen bytes are looked at a time: a piece without a line break only adds
// its tabs.
template <typename Fn>
void ForEachLineWithTabs(std::string_view text, Fn&& fn) {
    const char* const data = text.data();
    const std::size_t size = text.size();
    std::size_t lineStart = 0;
    std::size_t tabs = 0;
    // A line break at `at`: the LF of a CR LF only ends what its CR ended.
    auto lineBreak = [&](std::size_t at) {
        if (data[at] == '\n' && at > 0 && data[at - 1] == '\r') {
            lineStart = at + 1;
            return;
        }
        fn(lineStart, at, tabs);
        tabs = 0;
        lineStart = at + 1;
    };
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i tab = _mm_set1_epi8('\t');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    for (; i + 16 <= size; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        auto tabBits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, tab)));
        auto breakBits = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr))));
        while (breakBits != 0) {
            const auto bit = static_cast<unsigned>(__builtin_ctz(breakBits));
            const unsigned before = (1u << bit) - 1;
            tabs += BitCount16(tabBits & before);
            tabBits &= ~before;
            lineBreak(i + bit);
            breakBits &= breakBits - 1;
        }
        tabs += BitCount16(tabBits);
    }
#endif
    for (; i < size; ++i) {
        const char c = data[i];
        if (c == '\t') {
            ++tabs;
        } else if (c == '\n' || c == '\r') {
            lineBreak(i);
        }
    }
    if (lineStart < size) {
        fn(lineStart, size, tabs);
    }
}

// What one pass over a text tells of the table it gives: its lines (rows), the
// most tabs of a line (columns less one), the longest line in bytes, and the
// bytes of its cells (everything but tabs and line breaks).
struct TextShape {
    std::size_t lines = 0;
    std::size_t maxTabs = 0;
    std::size_t longestLine = 0;
    std::uint64_t cellBytes = 0;

    // The shape of two texts one after the other, each ending after a line break.
    void add(const TextShape& next);
};

TextShape ScanTextShape(std::string_view text);

// Where the next tab or line break of [from, end) is, `end` when there is none.
inline const char* FindCellEnd(const char* from, const char* end) {
#if defined(__SSE2__)
    const __m128i tab = _mm_set1_epi8('\t');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    while (end - from >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        const auto bits = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(
            _mm_cmpeq_epi8(v, tab), _mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)))));
        if (bits != 0) {
            return from + __builtin_ctz(bits);
        }
        from += 16;
    }
#endif
    while (from < end && *from != '\t' && *from != '\n' && *from != '\r') {
        ++from;
    }
    return from;
}

// Where the next line starts, given `at`, the end FindCellEnd found of a
// line's last cell: past its CR LF, CR or LF, or `end`.
inline const char* PastLineBreak(const char* at, const char* end) {
    if (at == end) {
        return end;
    }
    return *at == '\r' && at + 1 < end && at[1] == '\n' ? at + 2 : at + 1;
}

// Where the next line break (CR or LF) of [from, end) is, `end` when there is
// none.
inline const char* FindLineBreak(const char* from, const char* end) {
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    while (end - from >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        const auto bits = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr))));
        if (bits != 0) {
            return from + __builtin_ctz(bits);
        }
        from += 16;
    }
#endif
    while (from < end && *from != '\n' && *from != '\r') {
        ++from;
    }
    return from;
}

}  // namespace kalupa
