// Fuzz target: the UTF-8 decoder (Utf8ToText), against a plain reference
// decoder written here from the rules, and against decoding in parts.
//
// Checked after every run:
//   - Utf8ToText gives the reference's text: a character Windows-1250 has is
//     its byte, any other its numeric character reference, each byte that
//     starts no valid sequence (overlong, surrogate, beyond U+10FFFF, cut
//     short) the reference of U+FFFD, and a leading byte-order mark dropped;
//   - the text decoded in the parts the converter cuts (after line feeds)
//     and joined is the whole's;
//   - the size counted before decoding, and the text written in place, are
//     the decoded text's, which is at most kUtf8TextGrowth times the bytes;
//   - LooksLikeUtf8 agrees with the reference on validity.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "platform/cp1250.h"
#include "platform/text_encoding.h"
#include "platform/text_lines.h"

using namespace kalupa;

namespace {

// One character of `s` at `i`, by the letter of the rules: the number of
// bytes it takes, or 0 for a byte that starts no valid sequence.
std::size_t referenceSequence(std::string_view s, std::size_t i, char32_t& cp) {
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
    const unsigned char b = at(0);
    std::size_t length = 0;
    if (b < 0x80) {
        cp = b;
        return 1;
    }
    if (b >= 0xC0 && b < 0xE0) {
        length = 2;
        cp = b & 0x1F;
    } else if (b >= 0xE0 && b < 0xF0) {
        length = 3;
        cp = b & 0x0F;
    } else if (b >= 0xF0 && b < 0xF8) {
        length = 4;
        cp = b & 0x07;
    } else {
        return 0;
    }
    if (i + length > s.size()) {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        if ((at(k) & 0xC0) != 0x80) {
            return 0;
        }
        cp = (cp << 6) | (at(k) & 0x3F);
    }
    const char32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return 0;
    }
    return length;
}

std::string referenceDecode(std::string_view s, bool& valid) {
    valid = true;
    std::string out;
    std::size_t i = s.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    while (i < s.size()) {
        char32_t cp = 0;
        const std::size_t length = referenceSequence(s, i, cp);
        if (length == 0) {
            valid = false;
            out += "&#65533;";
            ++i;
            continue;
        }
        const int byte = cp1250::fromUnicode(cp);
        if (byte > 0 || cp == 0) {
            out += static_cast<char>(cp == 0 ? 0 : byte);
        } else {
            out += "&#" + std::to_string(static_cast<unsigned long>(cp)) + ";";
        }
        i += length;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    bool valid = true;
    const std::string want = referenceDecode(bytes, valid);
    const std::string got = Utf8ToText(bytes);
    if (got != want) {
        fuzz::Fail("the decoder and the reference disagree");
    }
    if (Utf8TextSize(bytes) != got.size() || got.size() > kUtf8TextGrowth * bytes.size()) {
        fuzz::Fail("the size counted before decoding is not the text's");
    }
    std::string placed(got.size() + 16, '\0');
    if (WriteUtf8AsText(bytes, true, placed.data()) != placed.data() + got.size() ||
        placed.compare(0, got.size(), got) != 0) {
        fuzz::Fail("the text written in place is not the decoder's");
    }
    std::string joined;
    bool first = true;
    for (const std::string_view part : LineAlignedParts(bytes, 16, 4)) {
        joined += Utf8ToText(part, first);
        first = false;
    }
    if (joined != got) {
        fuzz::Fail("the text decoded in parts is not the whole's");
    }
    const bool multiByte = std::string_view(bytes).find_first_of(std::string(
                               "\x80\x81\x82\x83\x84\x85\x86\x87\x88\x89\x8a\x8b\x8c\x8d\x8e\x8f"
                               "\x90\x91\x92\x93\x94\x95\x96\x97\x98\x99\x9a\x9b\x9c\x9d\x9e\x9f"
                               "\xa0\xa1\xa2\xa3\xa4\xa5\xa6\xa7\xa8\xa9\xaa\xab\xac\xad\xae\xaf"
                               "\xb0\xb1\xb2\xb3\xb4\xb5\xb6\xb7\xb8\xb9\xba\xbb\xbc\xbd\xbe\xbf"
                               "\xc0\xc1\xc2\xc3\xc4\xc5\xc6\xc7\xc8\xc9\xca\xcb\xcc\xcd\xce\xcf"
                               "\xd0\xd1\xd2\xd3\xd4\xd5\xd6\xd7\xd8\xd9\xda\xdb\xdc\xdd\xde\xdf"
                               "\xe0\xe1\xe2\xe3\xe4\xe5\xe6\xe7\xe8\xe9\xea\xeb\xec\xed\xee\xef"
                               "\xf0\xf1\xf2\xf3\xf4\xf5\xf6\xf7\xf8\xf9\xfa\xfb\xfc\xfd\xfe\xff",
                               128)) != std::string_view::npos;
    const bool bom = bytes.substr(0, 3) == "\xEF\xBB\xBF";
    if (LooksLikeUtf8(bytes) != (bom || (valid && multiByte))) {
        fuzz::Fail("LooksLikeUtf8 and the reference disagree on a text's validity");
    }
    return 0;
}
