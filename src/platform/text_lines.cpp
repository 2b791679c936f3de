/*
 * Cuts and rewrites text at its line breaks, each function in one forward pass.
 * NormalizeLineBreaks treats CR as well as LF as a break, while the other two look for LF alone,
 * so a lone CR passes through them as ordinary text.
 */
#include "platform/text_lines.h"

#include <algorithm>

namespace kalupa {

std::string NormalizeLineBreaks(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            out += "\r\n";
            // The LF of a CR LF is skipped here, or the pair would come out as two breaks.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::vector<std::string_view> LineAlignedParts(std::string_view text, std::size_t minPartBytes,
                                               int maxParts) {
    const std::size_t parts =
        std::clamp<std::size_t>(text.size() / std::max<std::size_t>(minPartBytes, 1), 1,
                                static_cast<std::size_t>(std::max(maxParts, 1)));
    std::vector<std::string_view> out;
    out.reserve(parts);
    std::size_t start = 0;
    for (std::size_t k = 1; k <= parts; ++k) {
        std::size_t end = text.size();
        if (k < parts) {
            // A long line can run past the next cut, so the search never starts before the current
            // part: 100 bytes in 3 parts seek cuts from 33 and 66, but if the first LF found is at
            // 80, the second search starts at 81.
            const std::size_t lf = text.find('\n', std::max(start, text.size() / parts * k));
            end = lf == std::string_view::npos ? text.size() : lf + 1;
        }
        out.push_back(text.substr(start, end - start));
        start = end;
    }
    return out;
}

void AppendWithLineBreaks(std::string_view text, std::string_view lineBreak, std::string& out) {
    for (std::size_t from = 0;;) {
        const std::size_t at = text.find('\n', from);
        if (at == std::string_view::npos) {
            out.append(text.substr(from));
            return;
        }
        out.append(text.substr(from, at - from));
        out += lineBreak;
        from = at + 1;
    }
}

}  // namespace kalupa
