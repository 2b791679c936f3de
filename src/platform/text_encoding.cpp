/*
 * Converts between UTF-8, UTF-16 and the Windows-1250 text used internally, and detects which
 * encoding some bytes are in. The two decoding templates walk the input once and hand their
 * results to an output object, so the same loop can build a string, count bytes or fill a caller's
 * buffer. A character without a Windows-1250 byte travels through the text as a decimal reference
 * such as "&#20013;", and encoding to UTF-8 turns such references back into characters. Malformed
 * input does not stop a decoder: it yields U+FFFD and decoding goes on.
 */
#include "platform/text_encoding.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <utility>

#include "platform/ascii.h"
#include "platform/cp1250.h"
#include "platform/huge_pages.h"

namespace kalupa {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr char32_t kReplacementCharacter = 0xFFFD;

// Length of the valid UTF-8 sequence at `i` with its code point, or 0: no
// overlong forms, no surrogates, nothing beyond U+10FFFF.
inline std::size_t SequenceAt(std::string_view s, std::size_t i, char32_t& cp) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
    const unsigned char lead = byte(0);
    std::size_t len = 0;
    // These bounds apply to the second byte alone. Narrowing them by lead byte is what keeps out
    // overlong forms (E0 80 80), surrogates (ED A0 80) and values past U+10FFFF (F4 90 80 80);
    // later bytes need just 80 to BF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        len = 2;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        len = 3;
        cp = lead & 0x0F;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        len = 4;
        cp = lead & 0x07;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // Checked before any continuation byte is read, so a sequence cut off by the end of the input
    // counts as invalid.
    if (s.size() - i < len) {
        return 0;
    }
    for (std::size_t k = 1; k < len; ++k) {
        const unsigned char c = byte(k);
        if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xBF)) {
            return 0;
        }
        // Each continuation byte adds six bits: for E2 82 AC, cp goes from 0x2 to 0x82 to 0x20AC.
        cp = (cp << 6) | (c & 0x3F);
    }
    return len;
}

// Eight bytes from `i` on are all ASCII.
inline bool AsciiWord(std::string_view s, std::size_t i) {
    std::uint64_t word = 0;
    // Needs i to be at most s.size(), or the unsigned subtraction wraps. The last seven bytes or
    // fewer give false even when they are ASCII, so callers must also handle single ASCII bytes.
    if (s.size() - i < 8) {
        return false;
    }
    // Copied because the bytes at i need not be aligned for a 64-bit read. Byte order does not
    // matter, as the mask tests the top bit of each byte alike.
    std::memcpy(&word, s.data() + i, 8);
    return (word & 0x8080808080808080ULL) == 0;
}

// The sequence at `i`, which starts with a byte above 0x7F: a two-byte one
// directly (most letters beyond ASCII), the others by SequenceAt.
inline std::size_t MultiByteAt(std::string_view s, std::size_t i, char32_t& cp) {
    const auto lead = static_cast<unsigned char>(s[i]);
    // A two-byte lead in the last position falls through to SequenceAt, which finds the sequence
    // too short and returns 0.
    if (lead >= 0xC2 && lead <= 0xDF && i + 1 < s.size()) {
        const auto next = static_cast<unsigned char>(s[i + 1]);
        if ((next & 0xC0) == 0x80) {
            cp = (char32_t{lead & 0x1Fu} << 6) | (next & 0x3Fu);
            return 2;
        }
        return 0;
    }
    return SequenceAt(s, i, cp);
}

}  // namespace

std::string_view EncodingName(TextEncoding encoding) {
    return encoding == TextEncoding::Utf8 ? "utf-8" : "windows-1250";
}

std::optional<TextEncoding> EncodingNamed(std::string_view name) {
    // Comparing with EncodingName keeps the two directions in agreement: a name it gives is found
    // again here, in upper or lower case.
    for (const TextEncoding encoding : {TextEncoding::Windows1250, TextEncoding::Utf8}) {
        if (EqualsIgnoringAsciiCase(name, EncodingName(encoding))) {
            return encoding;
        }
    }
    return std::nullopt;
}

void AppendCharacterReference(std::string& out, char32_t codePoint) {
    char digits[16];
    const auto end =
        std::to_chars(digits, digits + sizeof digits, static_cast<std::uint32_t>(codePoint)).ptr;
    out += "&#";
    out.append(digits, end);
    out += ';';
}

bool StartsWithByteOrderMark(std::string_view bytes) {
    return bytes.starts_with(kByteOrderMark);
}

// Stops at the first malformed sequence. Plain ASCII is reported apart from MultiByte because it
// reads the same in UTF-8 and Windows-1250 and so is no evidence for either.
Utf8Scan ScanUtf8(std::string_view bytes) {
    bool multiByte = false;
    std::size_t i = 0;
    while (i < bytes.size()) {
        if (AsciiWord(bytes, i)) {
            i += 8;
            continue;
        }
        // A word that mixes ASCII with other bytes is walked byte by byte until eight ASCII bytes
        // follow again.
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        char32_t cp = 0;
        const std::size_t len = MultiByteAt(bytes, i, cp);
        if (len == 0) {
            return Utf8Scan::Invalid;
        }
        multiByte = true;
        i += len;
    }
    return multiByte ? Utf8Scan::MultiByte : Utf8Scan::AsciiOnly;
}

bool LooksLikeUtf8(std::string_view bytes) {
    // A byte order mark settles it, even when malformed bytes follow; without one, at least one
    // multi-byte character is required and the whole input must be valid.
    return StartsWithByteOrderMark(bytes) || ScanUtf8(bytes) == Utf8Scan::MultiByte;
}

TextBuilder::TextBuilder(std::size_t units) {
    ReserveHuge(out_, units);
    // The string gets its full length at once so that bytes can be stored through data_. What lies
    // beyond size_ is filler until take() cuts it off.
    out_.resize(units);
    data_ = out_.data();
}

void TextBuilder::put(const char* bytes, std::size_t count) {
    // There is no bounds check: the constructor's size and putLonger's `remaining` must leave room
    // for what is still to be put.
    std::memcpy(data_ + size_, bytes, count);
    size_ += count;
}

void TextBuilder::putLonger(std::string_view text, std::size_t remaining) {
    // Room is kept for the rest of the input at one output byte per input byte or unit, which lets
    // the plain puts go unchecked. Only references can exceed that, such as three bytes of U+4E2D
    // becoming the eight of "&#20013;", and they come through here.
    const std::size_t needed = size_ + text.size() + remaining;
    if (needed > out_.size()) {
        // Growing by at least an eighth keeps a text with many references from being copied again
        // for each one. data_ must be fetched anew, since resize may move the buffer.
        out_.resize(std::max(needed, out_.size() + out_.size() / 8));
        data_ = out_.data();
    }
    put(text.data(), text.size());
}

void TextBuilder::putReference(char32_t codePoint, std::size_t remaining) {
    std::string reference;
    AppendCharacterReference(reference, codePoint);
    putLonger(reference, remaining);
}

std::string TextBuilder::take() && {
    out_.resize(size_);
    return std::move(out_);
}

namespace {

// The bytes of the reference "&#N;" to `codePoint`.
std::size_t referenceLength(char32_t codePoint) {
    // For 20013 the loop counts five digits, and "&#" with ";" brings it to 8. The result must
    // match what PlaceWriter writes, or a buffer sized by SizeCounter would not fit.
    std::size_t digits = 1;
    for (std::uint32_t n = codePoint; n >= 10; n /= 10) {
        ++digits;
    }
    return digits + 3;
}

// Decodes UTF-8 into `out` as Utf8ToText describes: out.put(byte) for a
// character Windows-1250 has, out.put(bytes, count) for a run of ASCII,
// out.putReference(codePoint, remaining) for any other character, where
// `remaining` is the bytes of the input still to come.
template <typename Out>
void DecodeUtf8(std::string_view utf8, bool dropMark, Out& out) {
    if (dropMark && utf8.starts_with(kByteOrderMark)) {
        utf8.remove_prefix(kByteOrderMark.size());
    }
    const std::array<short, cp1250::kTableSize>& bytes = cp1250::byteTable();
    const std::size_t size = utf8.size();
    std::size_t i = 0;
    while (i < size) {
        if (AsciiWord(utf8, i)) {
            out.put(utf8.data() + i, 8);
            i += 8;
            continue;
        }
        if (static_cast<unsigned char>(utf8[i]) < 0x80) {
            out.put(utf8[i++]);
            continue;
        }
        char32_t cp = 0;
        std::size_t len = MultiByteAt(utf8, i, cp);
        // Just one byte is given up for a malformed sequence, so valid text right after it
        // survives: in E2 41, E2 becomes U+FFFD and "A" is kept.
        if (len == 0) {
            cp = kReplacementCharacter;
            len = 1;
        }
        i += len;
        // The range test comes first because the table ends at kTableSize; a negative entry means
        // that the character has no byte.
        const int byte = cp < cp1250::kTableSize ? bytes[cp] : -1;
        if (byte >= 0) {
            out.put(static_cast<char>(byte));
        } else {
            out.putReference(cp, size - i);
        }
    }
}

// Counts what a decoder would write.
struct SizeCounter {
    // Mirrors PlaceWriter call for call, so a dry run with it gives the exact size of the later
    // write.
    std::size_t size = 0;
    void put(char /*byte*/) { ++size; }
    void put(const char* /*bytes*/, std::size_t count) { size += count; }
    void putReference(char32_t codePoint, std::size_t /*remaining*/) {
        size += referenceLength(codePoint);
    }
};

// Writes what a decoder gives at a place with room for all of it.
struct PlaceWriter {
    // Nothing here checks the end of the buffer. The caller must provide the size counted for the
    // same input and the same dropMark.
    char* at;
    void put(char byte) { *at++ = byte; }
    void put(const char* bytes, std::size_t count) {
        std::memcpy(at, bytes, count);
        at += count;
    }
    void putReference(char32_t codePoint, std::size_t /*remaining*/) {
        *at++ = '&';
        *at++ = '#';
        // A code point has at most seven decimal digits, so the limit of ten is not reached and
        // the conversion cannot fail.
        at = std::to_chars(at, at + 10, static_cast<std::uint32_t>(codePoint)).ptr;
        *at++ = ';';
    }
};

}  // namespace

std::string Utf8ToText(std::string_view utf8, bool dropMark) {
    // Never longer than the input but where references come.
    TextBuilder out(utf8.size());
    DecodeUtf8(utf8, dropMark, out);
    return std::move(out).take();
}

std::size_t Utf8TextSize(std::string_view utf8, bool dropMark) {
    SizeCounter counter;
    DecodeUtf8(utf8, dropMark, counter);
    return counter.size;
}

char* WriteUtf8AsText(std::string_view utf8, bool dropMark, char* out) {
    // The buffer at `out` needs Utf8TextSize bytes for the same arguments. The returned pointer is
    // just past the last byte written; no terminating NUL is added.
    PlaceWriter writer{out};
    DecodeUtf8(utf8, dropMark, writer);
    return writer.at;
}

std::optional<Utf16Order> Utf16ByteOrderMark(std::string_view bytes) {
    if (bytes.starts_with("\xFF\xFE")) {
        return Utf16Order::LittleEndian;
    }
    if (bytes.starts_with("\xFE\xFF")) {
        return Utf16Order::BigEndian;
    }
    return std::nullopt;
}

std::optional<Utf16Order> Utf16OrderByNuls(std::string_view head) {
    // Sampling the start bounds the work on long input; an odd last byte is left out of the count.
    head = head.substr(0, std::min(head.size(), kUtf16SampleBytes));
    const std::size_t units = head.size() / 2;
    std::size_t firstNul = 0;   // NUL as the unit's first byte
    std::size_t secondNul = 0;  // NUL as its second byte
    for (std::size_t i = 0; i < units; ++i) {
        firstNul += head[2 * i] == '\0' ? 1 : 0;
        secondNul += head[2 * i + 1] == '\0' ? 1 : 0;
    }
    // One side must be NUL in at least half of the units and the other at most a quarter as often.
    // "Hi" as 48 00 69 00 has two second-byte NULs and no first-byte ones, hence little-endian. A
    // block of zeros has equal counts and is not taken for UTF-16.
    const auto highBytes = [units](std::size_t high, std::size_t low) {
        return units > 0 && high * 2 >= units && low * 4 <= high;
    };
    if (highBytes(secondNul, firstNul)) {
        return Utf16Order::LittleEndian;
    }
    if (highBytes(firstNul, secondNul)) {
        return Utf16Order::BigEndian;
    }
    return std::nullopt;
}

std::optional<Utf16Order> RecognisedUtf16(std::string_view bytes) {
    // A mark outranks the NUL count, which helps with unmarked text of mostly Latin letters and
    // misses, for instance, text wholly in Chinese.
    if (const std::optional<Utf16Order> mark = Utf16ByteOrderMark(bytes)) {
        return mark;
    }
    return Utf16OrderByNuls(bytes);
}

namespace {

// Decodes UTF-16 into `out` as Utf16ToText describes, with the calls
// DecodeUtf8 makes (`remaining` counts units of the input).
template <typename Out>
void DecodeUtf16(std::string_view utf16, Utf16Order order, Out& out, bool dropMark = true) {
    // Only a mark of the given order is dropped; one of the opposite order is decoded like other
    // units.
    if (dropMark && Utf16ByteOrderMark(utf16) == order) {
        utf16.remove_prefix(2);
    }
    const std::array<short, cp1250::kTableSize>& bytes = cp1250::byteTable();
    const bool little = order == Utf16Order::LittleEndian;
    const auto* data = reinterpret_cast<const unsigned char*>(utf16.data());
    const std::size_t units = utf16.size() / 2;
    auto unitAt = [&](std::size_t i) -> char32_t {
        const unsigned char a = data[2 * i];
        const unsigned char b = data[2 * i + 1];
        return little ? char32_t{a} | char32_t{b} << 8 : char32_t{b} | char32_t{a} << 8;
    };
    const bool oddByte = utf16.size() % 2 != 0;
    for (std::size_t i = 0; i < units; ++i) {
        char32_t cp = unitAt(i);
        // The bound on i + 1 comes before the look ahead, so a high surrogate in the last unit is
        // not read past.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < units && unitAt(i + 1) >= 0xDC00 &&
            unitAt(i + 1) <= 0xDFFF) {
            // A pair makes one character: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600. The
            // extra ++i skips the second half.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (unitAt(i + 1) - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            // A surrogate without its partner is replaced alone; the unit after it is decoded on
            // its own in the next round.
            cp = kReplacementCharacter;
        }
        const int byte = cp < cp1250::kTableSize ? bytes[cp] : -1;
        // Computed after i has passed a pair's second half. An odd last byte counts as one here,
        // and its longer reference makes its own room when it is put.
        const std::size_t remaining = units - i - 1 + (oddByte ? 1 : 0);
        if (byte >= 0) {
            out.put(static_cast<char>(byte));
        } else {
            out.putReference(cp, remaining);
        }
    }
    if (oddByte) {
        out.putReference(kReplacementCharacter, 0);
    }
}

}  // namespace

std::size_t Utf16TextSize(std::string_view utf16, Utf16Order order) {
    // This and WriteUtf16AsText both leave dropMark at its default, so the counted size and the
    // written bytes agree.
    SizeCounter counter;
    DecodeUtf16(utf16, order, counter);
    return counter.size;
}

char* WriteUtf16AsText(std::string_view utf16, Utf16Order order, char* out) {
    PlaceWriter writer{out};
    DecodeUtf16(utf16, order, writer);
    return writer.at;
}

std::string Utf16ToText(std::string_view utf16, Utf16Order order, bool dropMark) {
    // A byte a unit (and one for an odd last byte), but where references come.
    TextBuilder out(utf16.size() / 2 + utf16.size() % 2);
    DecodeUtf16(utf16, order, out, dropMark);
    return std::move(out).take();
}

namespace {

void appendUtf8(std::string& out, char32_t cp) {
    // Expects a code point that is no surrogate and at most U+10FFFF, since nothing is checked
    // here; DecodeUtf16 replaces lone surrogates before they can arrive.
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Writes what the UTF-16 decoder gives as UTF-8: the bytes Windows-1250 has
// back as their characters, the references as the characters they name.
struct Utf8Writer {
    // DecodeUtf16 puts single bytes and references but no runs, so this writer does without the
    // put for a run that DecodeUtf8 needs.
    std::string out;
    void put(char byte) { appendUtf8(out, cp1250::toUnicode(static_cast<unsigned char>(byte))); }
    void putReference(char32_t codePoint, std::size_t /*remaining*/) { appendUtf8(out, codePoint); }
};

}  // namespace

std::string Utf16ToUtf8(std::string_view utf16, Utf16Order order, bool dropMark) {
    Utf8Writer writer;
    // Two input bytes give at most three in UTF-8, and a surrogate pair gives four for four. Only
    // an odd last byte, which becomes a three-byte U+FFFD, can make the string grow beyond this.
    writer.out.reserve(utf16.size() + utf16.size() / 2);
    DecodeUtf16(utf16, order, writer, dropMark);
    return std::move(writer.out);
}

std::string DecodeRecognisedText(std::string_view bytes) {
    // UTF-16 is tested first because NUL counts as ASCII: "Hi" in UTF-16 would otherwise pass as
    // plain ASCII and keep its NULs. Bytes recognised as neither encoding are returned unchanged,
    // as Windows-1250.
    if (const std::optional<Utf16Order> order = RecognisedUtf16(bytes)) {
        return Utf16ToText(bytes, *order);
    }
    return LooksLikeUtf8(bytes) ? Utf8ToText(bytes) : std::string(bytes);
}

namespace {}  // namespace

char32_t LackedCharacterAt(std::string_view text, std::size_t at, std::size_t& length) {
    // The caller must have found "&#" at `at`, as these two bytes are not checked. On a return of
    // 0, `length` is left untouched.
    std::size_t i = at + 2;
    // Refusing a leading zero accepts just the spelling AppendCharacterReference produces, so
    // "&#020013;" stays as it is.
    if (i >= text.size() || text[i] < '1' || text[i] > '9') {
        return 0;
    }
    std::uint32_t value = 0;
    // The limit allows eight digits, one more than the largest code point needs, so value cannot
    // overflow; a longer number then fails the test for ";".
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && i - at < 10; ++i) {
        value = value * 10 + static_cast<std::uint32_t>(text[i] - '0');
    }
    // A character that Windows-1250 has would have been decoded to its byte, so a reference to it,
    // such as "&#233;", belongs to the text itself and must stay. References below U+00A0, such as
    // "&#38;", stay for the same kind of reason.
    if (i >= text.size() || text[i] != ';' || value > 0x10FFFF || value < 0xA0 ||
        (value >= 0xD800 && value <= 0xDFFF) || cp1250::fromUnicode(value) >= 0) {
        return 0;
    }
    length = i + 1 - at;
    return value;
}

std::size_t WriteLackedCharacters(char* data, std::size_t size) {
    // Works in place, with the view looking at the buffer being rewritten. That holds because the
    // shortest reference converted, "&#160;" in form, has six bytes and a character at most four,
    // so `out` does not pass `at` and unread input stays intact.
    const std::string_view utf8(data, size);
    std::size_t at = utf8.find("&#");
    if (at == std::string_view::npos) {
        return size;
    }
    // Text before the first "&#" is already in its place. For "a&#20013;b", at and out start at 1,
    // stand at 9 and 4 after the character, and the result is 5.
    std::size_t out = at;
    while (true) {
        const std::size_t next = utf8.find("&#", at);
        const std::size_t end = next == std::string_view::npos ? size : next;
        if (out != at) {
            // Source and destination can overlap once a reference has shrunk, hence memmove.
            std::memmove(data + out, data + at, end - at);
        }
        out += end - at;
        at = end;
        if (at >= size) {
            break;
        }
        std::size_t length = 0;
        const char32_t cp = LackedCharacterAt(utf8, at, length);
        if (cp == 0) {
            // Moving on by one byte lets a reference that follows directly be found: in
            // "&#&#20013;" the first "&#" stays and the second is converted.
            data[out++] = data[at++];  // an "&" that stays
            continue;
        }
        char bytes[4];
        std::size_t n = 0;
        // There is no one-byte form, since LackedCharacterAt accepts nothing below 0xA0. The last
        // continuation byte is common to the three lengths and is added after the branches.
        if (cp < 0x800) {
            bytes[n++] = static_cast<char>(0xC0 | (cp >> 6));
        } else if (cp < 0x10000) {
            bytes[n++] = static_cast<char>(0xE0 | (cp >> 12));
            bytes[n++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        } else {
            bytes[n++] = static_cast<char>(0xF0 | (cp >> 18));
            bytes[n++] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            bytes[n++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        }
        bytes[n++] = static_cast<char>(0x80 | (cp & 0x3F));
        std::memcpy(data + out, bytes, n);
        out += n;
        at += length;
    }
    return out;
}

std::string EncodeText(std::string_view text, TextEncoding encoding) {
    if (encoding != TextEncoding::Utf8) {
        return std::string(text);
    }
    std::string utf8 = cp1250::toUtf8(text);
    // The conversion shortens the text without changing the string's length, so the leftover tail
    // has to be cut off here.
    utf8.resize(WriteLackedCharacters(utf8.data(), utf8.size()));
    return utf8;
}

void AppendShowingControls(std::string& out, std::string_view text, TextEncoding encoding) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const auto show = [&out](unsigned char byte) {
        out += "\\x";
        out += kHex[byte >> 4];
        out += kHex[byte & 15];
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == 0x7F) {
            show(byte);
        } else if (byte < 0x80) {
            out += static_cast<char>(byte);
        } else if (encoding == TextEncoding::Windows1250) {
            // The test is on the character, not the byte: 0x8A is a letter in Windows-1250 and is
            // kept, although its value lies in the C1 range.
            if (cp1250::toUnicode(byte) < 0xA0) {
                show(byte);  // an unassigned byte: a C1 control
            } else {
                out += static_cast<char>(byte);
            }
        } else {
            char32_t cp = 0;
            const std::size_t length = SequenceAt(text, i, cp);
            if (length == 0) {
                // Only this byte is shown and the next is tried afresh, so a character cut short
                // as E2 82 appears as \xE2\x82.
                show(byte);
            } else if (cp < 0xA0) {
                // Shows the code point instead of its two bytes: C2 85 appears as \x85.
                show(static_cast<unsigned char>(cp));
                // One less than the length, because the loop's own ++i steps over the last byte.
                i += length - 1;
            } else {
                out.append(text.substr(i, length));
                i += length - 1;
            }
        }
    }
}

}  // namespace kalupa
