#include "platform/text_encoding.h"

#include <array>
#include <charconv>

#include "platform/cp1250.h"

namespace kalupa {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr char32_t kReplacementCharacter = 0xFFFD;

// Length of the valid UTF-8 sequence at `i` with its code point, or 0: no
// overlong forms, no surrogates, nothing beyond U+10FFFF.
std::size_t SequenceAt(std::string_view s, std::size_t i, char32_t& cp) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
    const unsigned char lead = byte(0);
    std::size_t len = 0;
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
    if (s.size() - i < len) {
        return 0;
    }
    for (std::size_t k = 1; k < len; ++k) {
        const unsigned char c = byte(k);
        if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xBF)) {
            return 0;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    return len;
}

}  // namespace

std::string_view EncodingName(TextEncoding encoding) {
    return encoding == TextEncoding::Utf8 ? "utf-8" : "windows-1250";
}

std::optional<TextEncoding> EncodingNamed(std::string_view name) {
    for (const TextEncoding encoding : {TextEncoding::Windows1250, TextEncoding::Utf8}) {
        const std::string_view known = EncodingName(encoding);
        bool same = known.size() == name.size();
        for (std::size_t i = 0; same && i < name.size(); ++i) {
            const char c =
                name[i] >= 'A' && name[i] <= 'Z' ? static_cast<char>(name[i] + 32) : name[i];
            same = c == known[i];
        }
        if (same) {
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

bool LooksLikeUtf8(std::string_view bytes) {
    if (bytes.starts_with(kByteOrderMark)) {
        return true;
    }
    bool multiByte = false;
    std::size_t i = 0;
    while (i < bytes.size()) {
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        char32_t cp = 0;
        const std::size_t len = SequenceAt(bytes, i, cp);
        if (len == 0) {
            return false;
        }
        multiByte = true;
        i += len;
    }
    return multiByte;
}

std::string Utf8ToText(std::string_view utf8) {
    if (utf8.starts_with(kByteOrderMark)) {
        utf8.remove_prefix(kByteOrderMark.size());
    }
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const char c = utf8[i];
        if (static_cast<unsigned char>(c) < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        }
        char32_t cp = 0;
        std::size_t len = SequenceAt(utf8, i, cp);
        if (len == 0) {
            cp = kReplacementCharacter;
            len = 1;
        }
        const int byte = cp1250::fromUnicode(cp);
        if (byte >= 0) {
            out.push_back(static_cast<char>(byte));
        } else {
            AppendCharacterReference(out, cp);
        }
        i += len;
    }
    return out;
}

std::string DecodeText(std::string_view bytes, TextEncoding encoding) {
    return encoding == TextEncoding::Utf8 ? Utf8ToText(bytes) : std::string(bytes);
}

std::string EncodeText(std::string_view text, TextEncoding encoding) {
    return encoding == TextEncoding::Utf8 ? cp1250::toUtf8(text) : std::string(text);
}

}  // namespace kalupa
