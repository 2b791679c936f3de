#include "import/csv_records.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "cells/line_scan.h"
#include "import/csv_table.h"
#include "platform/parallel_for.h"
#include "platform/text_encoding.h"

namespace kalupa {

std::optional<CsvHead> ReadCsvHead(std::string_view head, bool whole, bool utf8,
                                   std::optional<char> given) {
    CsvHead found;
    std::string_view text = head;
    if (utf8 && text.starts_with("\xEF\xBB\xBF")) {
        text.remove_prefix(3);
        found.recordsBegin = 3;
    }
    // As ReadCsv: Excel's first line "sep=;" names the separator. A head
    // holds more than that line unless it is the whole text.
    if (text.size() >= 5 && text.substr(0, 4) == "sep=" &&
        (text.size() == 5 || text[5] == '\r' || text[5] == '\n')) {
        const std::size_t line = text.size() > 6 && text[5] == '\r' && text[6] == '\n' ? 7
                                 : text.size() > 5                                     ? 6
                                                                                       : 5;
        found.separator = text[4];
        found.recordsBegin += line;
        return found;
    }
    if (given) {
        found.separator = *given;
        return found;
    }
    if (whole) {
        found.separator = FindCsvSeparator(text);
        return found;
    }
    const std::optional<char> separator = FindCsvSeparatorInHead(text);
    if (!separator) {
        return std::nullopt;
    }
    found.separator = *separator;
    return found;
}

namespace {

// What a byte is to the first pass inside a cell.
enum ByteKind : unsigned char {
    kPlain = 0,
    kStop = 1,  // the separator or a line break: the cell ends
    kNote = 2,  // a tab or a NUL: noted, the cell goes on
};

// A stretch of the text held in memory, from `start` on.
class Window {
public:
    Window(const CsvReadAt& read, std::uint64_t size, std::size_t capacity)
        : read_(read), size_(size), bytes_(capacity) {}

    void load(std::uint64_t at) {
        start_ = at;
        const auto want =
            static_cast<std::size_t>(std::min<std::uint64_t>(bytes_.size(), size_ - at));
        length_ = 0;
        while (length_ < want) {
            const std::size_t n = read_(at + length_, bytes_.data() + length_, want - length_);
            if (n == 0) {
                break;
            }
            length_ += n;
        }
    }
    const char* data() const { return bytes_.data(); }
    std::uint64_t start() const { return start_; }
    std::uint64_t end() const { return start_ + length_; }
    // The window reaches the text's end (or the text ended early).
    bool atTextEnd() const { return length_ < bytes_.size() || end() >= size_; }
    // The byte at `at` of the text, read from outside the window when it is
    // not in it; -1 past the end.
    int byteAt(std::uint64_t at) const {
        if (at >= start_ && at < end()) {
            return static_cast<unsigned char>(bytes_[static_cast<std::size_t>(at - start_)]);
        }
        char c = 0;
        return at < size_ && read_(at, &c, 1) == 1 ? static_cast<unsigned char>(c) : -1;
    }
    // The first quote at or after `from`, or the text's size.
    std::uint64_t nextQuote(std::uint64_t from) const {
        if (from >= start_ && from < end()) {
            const char* at = data() + (from - start_);
            const void* hit = std::memchr(at, '"', static_cast<std::size_t>(end() - from));
            if (hit != nullptr) {
                return start_ + static_cast<std::uint64_t>(static_cast<const char*>(hit) - data());
            }
            if (atTextEnd()) {
                return size_;
            }
            from = end();
        }
        // Beyond the window: read on in pieces of its own.
        std::array<char, 1 << 16> piece{};
        while (from < size_) {
            const std::size_t n = read_(from, piece.data(), piece.size());
            if (n == 0) {
                break;
            }
            const void* hit = std::memchr(piece.data(), '"', n);
            if (hit != nullptr) {
                return from +
                       static_cast<std::uint64_t>(static_cast<const char*>(hit) - piece.data());
            }
            from += n;
        }
        return size_;
    }

private:
    const CsvReadAt& read_;
    std::uint64_t size_;
    std::vector<char> bytes_;
    std::uint64_t start_ = 0;
    std::size_t length_ = 0;
};

class RecordScanner {
public:
    RecordScanner(const CsvReadAt& read, std::uint64_t size, char separator,
                  std::size_t longestRecord)
        : window_(read, size, std::max<std::size_t>(2 * longestRecord + 4, std::size_t{1} << 16)),
          size_(size),
          separator_(separator),
          longest_(longestRecord) {}

    // The records that start in [begin, stop): scanned until the first
    // record that starts at or after `stop`, where `end` is left.
    CsvLayout scan(std::uint64_t begin, std::uint64_t stop, std::size_t blockBytes, bool lookAtUtf8,
                   std::uint64_t& end) {
        layout_ = CsvLayout{};
        blockBytes_ = blockBytes;
        stop_ = std::min(stop, size_);
        end = begin;
        if (begin >= stop_) {
            return layout_;
        }
        window_.load(begin);
        std::uint64_t scanned = begin;  // the UTF-8 looked at up to here
        auto lookAtUtf8Until = [&](std::uint64_t until) {
            until = std::min(until, window_.end());
            if (!lookAtUtf8 || until <= scanned) {
                return;
            }
            const Utf8Scan utf8 =
                ScanUtf8(std::string_view(window_.data() + (scanned - window_.start()),
                                          static_cast<std::size_t>(until - scanned)));
            layout_.invalidUtf8 = layout_.invalidUtf8 || utf8 == Utf8Scan::Invalid;
            layout_.multiByteUtf8 = layout_.multiByteUtf8 || utf8 == Utf8Scan::MultiByte;
            scanned = until;
        };
        startBlock(begin);
        std::uint64_t record = begin;
        for (;;) {
            const std::uint64_t next = records(record);
            if (layout_.longRecord) {
                return layout_;
            }
            if (next >= stop_) {
                end = next;
                break;
            }
            // The record at `next` runs past the window: once more from a
            // window that starts with it, unless one did and it is too long.
            if (next == window_.start()) {
                layout_.longRecord = true;
                return layout_;
            }
            lookAtUtf8Until(next);
            window_.load(next);
            record = next;
        }
        lookAtUtf8Until(end);
        return layout_;
    }

private:
    void startBlock(std::uint64_t record) {
        layout_.begins.push_back(record);
        layout_.firstRows.push_back(layout_.rows + 1);
        nextBlock_ = record + blockBytes_;
    }

    // The whole records of the window from `record` on; returns where the
    // first one it does not hold starts (the text's size after the last).
    // Sixteen bytes are looked at a time, also inside a quoted cell, which
    // a quote at a cell's start opens until its closing quote shows, or
    // until a quote shows that closes nothing: then the opening quote was
    // text, and the cell is read again from after it.
    std::uint64_t records(std::uint64_t record) {
        const char* const base = window_.data();
        const std::uint64_t start = window_.start();
        const char* const end = base + (window_.end() - start);
        const char* rec = base + (record - start);
        const char* p = rec;
        std::size_t cells = 1;
        const char* open = nullptr;  // the quote of the quoted cell being read
        unsigned held = 0;           // what the quoted cell holds, once it closes
        auto absolute = [&](const char* at) {
            return start + static_cast<std::uint64_t>(at - base);
        };
        // The record ends before `next`; false when it is too long.
        auto endRecord = [&](const char* next) {
            if (static_cast<std::size_t>(next - rec) > longest_) {
                layout_.longRecord = true;
                return false;
            }
            ++layout_.rows;
            layout_.columns = std::max(layout_.columns, cells);
            cells = 1;
            rec = next;
            const std::uint64_t at = absolute(next);
            if (at >= nextBlock_ && at < stop_) {
                startBlock(at);
            }
            return true;
        };
        auto closeQuoted = [&] {
            layout_.cellHoldsTab = layout_.cellHoldsTab || (held & kHeldTab) != 0;
            layout_.quotedBreak = layout_.quotedBreak || (held & kHeldBreak) != 0;
            layout_.nulByte = layout_.nulByte || (held & kHeldNul) != 0;
            open = nullptr;
        };
        for (;;) {
            if (p == end && open != nullptr) {
                // The window ends within the quoted cell: its closing quote is
                // looked for beyond.
                const std::optional<std::uint64_t> q = closingQuote(absolute(open));
                if (!q) {
                    p = open + 1;
                    open = nullptr;
                    continue;
                }
                if (*q >= window_.end()) {
                    return absolute(rec);
                }
                closeQuoted();
                p = base + (*q - start) + 1;
                continue;
            }
            if (p == end) {
                if (!window_.atTextEnd()) {
                    return absolute(rec);
                }
                if (rec < end && !endRecord(end)) {
                    return absolute(rec);
                }
                return size_;
            }
            // The bytes that matter among the next sixteen, as bits: the
            // separators only count cells.
            const auto n = static_cast<std::size_t>(std::min<std::ptrdiff_t>(end - p, 16));
            unsigned separators = 0;
            unsigned bits = n == 16 ? eventBits(p, separators) : eventBitsOf(p, n, separators);
            const unsigned chunkSeparators = separators;
            // A tab separator inside the quoted cell, before `until`, is the
            // cell's tab.
            auto quotedTabsBefore = [&](const char* until) {
                const char* from = std::max(open + 1, p);
                if (separator_ == '\t' && from < until) {
                    const auto lo = static_cast<unsigned>(from - p);
                    const auto hi = static_cast<unsigned>(until - p);
                    if ((chunkSeparators & ((1u << hi) - 1) & ~((1u << lo) - 1)) != 0) {
                        held |= kHeldTab;
                    }
                }
            };
            const char* next = p + n;
            while (bits != 0) {
                const auto bit = static_cast<unsigned>(__builtin_ctz(bits));
                const char* x = p + bit;
                bits &= bits - 1;
                const char c = *x;
                if (open != nullptr) {
                    // The chunk's separators are the quoted cell's, or
                    // counted again from where the reading goes on.
                    separators = 0;
                    quotedTabsBefore(x);
                    if (c != '"') {
                        held |= c == '\t' ? kHeldTab : c == '\0' ? kHeldNul : kHeldBreak;
                        continue;
                    }
                    if (x + 1 == end) {
                        if (window_.atTextEnd()) {
                            closeQuoted();
                        }
                        next = x + 1;  // else looked at beyond the window
                        break;
                    }
                    const char after = x[1];
                    if (after == '"') {
                        // A doubled quote is text.
                        if (bit + 1 < n) {
                            bits &= ~(1u << (bit + 1));
                            continue;
                        }
                        next = x + 2;
                        break;
                    }
                    if (after == separator_ || after == '\r' || after == '\n') {
                        closeQuoted();
                        next = x + 1;
                        break;
                    }
                    // The opening quote closes nothing: it was text.
                    next = open + 1;
                    open = nullptr;
                    break;
                }
                const unsigned before = (1u << bit) - 1;
                cells += BitCount16(separators & before);
                separators &= ~before;
                if (c == '\n' || c == '\r') {
                    const char* after = x + 1;
                    if (c == '\r') {
                        if (after == end && !window_.atTextEnd()) {
                            return absolute(rec);
                        }
                        after += after < end && *after == '\n' ? 1 : 0;
                    }
                    if (!endRecord(after)) {
                        return absolute(rec);
                    }
                    if (absolute(after) >= stop_) {
                        return absolute(after);
                    }
                    next = after;
                    separators = 0;
                    break;
                }
                if (c == '"') {
                    if (x == rec || x[-1] == separator_) {
                        // A quoted cell, unless it never closes: its
                        // separators count nothing.
                        open = x;
                        held = 0;
                        separators = 0;
                    }
                    continue;
                }
                if (c == '\0') {
                    layout_.nulByte = true;
                } else {
                    layout_.cellHoldsTab = true;
                }
            }
            if (open == nullptr) {
                cells += BitCount16(separators);
            } else {
                quotedTabsBefore(next);
            }
            p = next;
        }
    }

    // The line breaks, quotes, tabs and NULs of the `n` bytes at `p` as
    // bits, and their separators in `separators`.
    unsigned eventBitsOf(const char* p, std::size_t n, unsigned& separators) const {
        unsigned bits = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const char c = p[i];
            if (c == separator_) {
                separators |= 1u << i;
            } else if (c == '\n' || c == '\r' || c == '"' || c == '\t' || c == '\0') {
                bits |= 1u << i;
            }
        }
        return bits;
    }

    unsigned eventBits(const char* p, unsigned& separators) const {
#if defined(__SSE2__)
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i isSeparator = _mm_cmpeq_epi8(v, _mm_set1_epi8(separator_));
        const __m128i hits =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')),
                                      _mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))),
                         _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r')),
                                      _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\t')),
                                                   _mm_cmpeq_epi8(v, _mm_setzero_si128()))));
        separators = static_cast<unsigned>(_mm_movemask_epi8(isSeparator));
        // A tab that is the separator only counts cells.
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_andnot_si128(isSeparator, hits)));
#else
        return eventBitsOf(p, 16, separators);
#endif
    }

    // As ReadCsv's: the first quote after `open` that is not doubled, when
    // the separator, a line break or the text's end follows it; none when
    // the quote at `open` is ordinary text.
    std::optional<std::uint64_t> closingQuote(std::uint64_t open) const {
        std::uint64_t from = open + 1;
        for (;;) {
            const std::uint64_t q = window_.nextQuote(from);
            if (q >= size_) {
                return std::nullopt;
            }
            const int next = window_.byteAt(q + 1);
            if (next == '"') {
                from = q + 2;
                continue;
            }
            if (next < 0 || next == static_cast<unsigned char>(separator_) || next == '\r' ||
                next == '\n') {
                return q;
            }
            return std::nullopt;
        }
    }

    static constexpr unsigned kHeldTab = 1;
    static constexpr unsigned kHeldBreak = 2;
    static constexpr unsigned kHeldNul = 4;

    Window window_;
    std::uint64_t size_;
    char separator_;
    std::size_t longest_;
    std::size_t blockBytes_ = 1;
    std::uint64_t stop_ = 0;
    std::uint64_t nextBlock_ = 0;
    CsvLayout layout_;
};

}  // namespace

namespace {

// Where the first line after `from` starts (past a CR, an LF or a CR LF),
// looked for within `limit` bytes; none when no line break comes there.
std::optional<std::uint64_t> lineStartAfter(const CsvReadAt& read, std::uint64_t from,
                                            std::uint64_t size, std::size_t limit) {
    std::array<char, 1 << 14> piece{};
    for (std::uint64_t at = from; at < size && at - from < limit;) {
        const std::size_t n = read(at, piece.data(), piece.size());
        if (n == 0) {
            break;
        }
        for (std::size_t i = 0; i < n; ++i) {
            if (piece[i] == '\n') {
                return at + i + 1;
            }
            if (piece[i] == '\r') {
                char next = 0;
                const bool lf =
                    at + i + 1 < size && read(at + i + 1, &next, 1) == 1 && next == '\n';
                return at + i + 1 + (lf ? 1 : 0);
            }
        }
        at += n;
    }
    return std::nullopt;
}

}  // namespace

CsvLayout ScanCsvRecords(const CsvReadAt& read, std::uint64_t begin, std::uint64_t size,
                         char separator, std::size_t blockBytes, std::size_t longestRecord,
                         bool lookAtUtf8, int threads, std::uint64_t smallestPart) {
    blockBytes = std::max<std::size_t>(blockBytes, 1);
    // Parts of the text, each from a line's start, scanned side by side as
    // if a record started there; a part whose start the part before does
    // not end at (a quoted cell holds the line break) is scanned again from
    // where that one ended. Few quoted cells hold line breaks, so that most
    // parts are scanned once.
    const auto wanted = static_cast<std::uint64_t>(std::max(threads, 1));
    const std::uint64_t partBytes =
        std::max<std::uint64_t>(smallestPart, (size - std::min(begin, size)) / wanted + 1);
    std::vector<std::uint64_t> starts = {begin};
    for (std::uint64_t cut = begin + partBytes; cut < size; cut += partBytes) {
        const std::optional<std::uint64_t> line =
            lineStartAfter(read, cut - 1, size, longestRecord);
        if (line && *line > starts.back() && *line < size) {
            starts.push_back(*line);
        }
    }
    const std::size_t parts = starts.size();
    std::vector<CsvLayout> layouts(parts);
    std::vector<std::uint64_t> ends(parts, 0);
    auto scanPart = [&](std::size_t k, std::uint64_t from) {
        RecordScanner scanner(read, size, separator, longestRecord);
        const std::uint64_t stop = k + 1 < parts ? starts[k + 1] : size;
        layouts[k] = scanner.scan(from, stop, blockBytes, lookAtUtf8, ends[k]);
    };
    RunInParts(static_cast<int>(parts), [&](int k) {
        const auto part = static_cast<std::size_t>(k);
        scanPart(part, starts[part]);
    });
    CsvLayout layout;
    for (std::size_t k = 0; k < parts; ++k) {
        if (k > 0 && ends[k - 1] != starts[k]) {
            scanPart(k, ends[k - 1]);  // the guess was wrong: from the true start
        }
        const CsvLayout& part = layouts[k];
        for (std::size_t b = 0; b < part.begins.size(); ++b) {
            layout.begins.push_back(part.begins[b]);
            layout.firstRows.push_back(layout.rows + part.firstRows[b]);
        }
        layout.rows += part.rows;
        layout.columns = std::max(layout.columns, part.columns);
        layout.cellHoldsTab = layout.cellHoldsTab || part.cellHoldsTab;
        layout.quotedBreak = layout.quotedBreak || part.quotedBreak;
        layout.nulByte = layout.nulByte || part.nulByte;
        layout.invalidUtf8 = layout.invalidUtf8 || part.invalidUtf8;
        layout.multiByteUtf8 = layout.multiByteUtf8 || part.multiByteUtf8;
        if (part.longRecord) {
            layout.longRecord = true;
            return layout;
        }
    }
    layout.begins.push_back(size);
    return layout;
}

namespace {

// Copies the bytes from `from` up to the first quote (or `end`) to `out`,
// each separator made a tab and each CR that is no CR LF's (a lone CR ends a
// record too) a line feed: a record whose line is empty (an empty quoted
// cell) then never joins the line breaks around it into one CR LF. Returns
// where it stopped; `out` has room for sixteen bytes more than it takes.
const char* copyUntilQuote(const char* from, const char* end, char separator, char*& out) {
    auto lone = [end](const char* cr) { return cr + 1 == end || cr[1] != '\n'; };
#if defined(__SSE2__)
    const __m128i sep = _mm_set1_epi8(separator);
    const __m128i tab = _mm_set1_epi8('\t');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i quote = _mm_set1_epi8('"');
    while (end - from >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        const __m128i hit = _mm_cmpeq_epi8(v, sep);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                         _mm_or_si128(_mm_andnot_si128(hit, v), _mm_and_si128(hit, tab)));
        const auto quotes = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, quote)));
        const unsigned taken = quotes != 0 ? static_cast<unsigned>(__builtin_ctz(quotes)) : 16;
        auto crs =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, cr))) & ((1u << taken) - 1);
        if (crs != 0 && end - from > 16) {
            // The CRs of CR LFs are left alone without a look at each.
            const __m128i following = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 1));
            crs &= ~static_cast<unsigned>(
                _mm_movemask_epi8(_mm_cmpeq_epi8(following, _mm_set1_epi8('\n'))));
        }
        for (; crs != 0; crs &= crs - 1) {
            const auto at = static_cast<unsigned>(__builtin_ctz(crs));
            if (lone(from + at)) {
                out[at] = '\n';
            }
        }
        out += taken;
        from += taken;
        if (taken < 16) {
            return from;
        }
    }
#endif
    for (; from < end && *from != '"'; ++from) {
        const char c = *from;
        *out++ = c == separator ? '\t' : c == '\r' && lone(from) ? '\n' : c;
    }
    return from;
}

}  // namespace

void AppendCsvRecordsAsLines(std::string_view records, char separator, std::string_view cellBreak,
                             ByteBuffer& out) {
    const char* const begin = records.data();
    const char* const end = begin + records.size();
    auto isStop = [separator](char c) { return c == separator || c == '\r' || c == '\n'; };
    if (records.empty()) {
        return;
    }
    // Without line breaks in quoted cells the lines are never longer than
    // the records and a line feed; room beyond that is asked for as each
    // cell break makes them longer.
    char* o = out.room(records.size() + 1);
    for (const char* p = begin; p < end;) {
        const char* x = copyUntilQuote(p, end, separator, o);
        if (x == end) {
            break;
        }
        // A quote opens a quoted cell only at the cell's start, and only when
        // its closing quote ends the cell; the records end at a record's
        // start, so no quote here looks past them. The cell is written as it
        // is read, and taken back when its quote turns out to be text.
        if (x != begin && !isStop(x[-1])) {
            *o++ = '"';
            p = x + 1;
            continue;
        }
        const auto cellStart = static_cast<std::size_t>(o - out.data());
        const char* r = x + 1;
        bool closed = false;
        while (r < end) {
            const char c = *r;
            if (c == '"') {
                if (r + 1 < end && r[1] == '"') {
                    *o++ = '"';
                    r += 2;
                    continue;
                }
                closed = r + 1 == end || isStop(r[1]);
                break;
            }
            if (c == '\r' || c == '\n') {
                r += c == '\r' && r + 1 < end && r[1] == '\n' ? 2 : 1;
                out.setEnd(o);
                out.append(cellBreak);
                o = out.room(static_cast<std::size_t>(end - r) + 17);
                continue;
            }
            *o++ = c;
            ++r;
        }
        if (!closed) {
            o = out.data() + cellStart;
            *o++ = '"';
            p = x + 1;
            continue;
        }
        p = r + 1;
    }
    // The last record without a line break ends its line, so that one of
    // no bytes (an empty quoted cell) is still a line.
    if (end[-1] != '\r' && end[-1] != '\n') {
        *o++ = '\n';
    }
    out.setEnd(o);
}

}  // namespace kalupa
