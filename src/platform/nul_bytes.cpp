/*
 * Finds NUL bytes in a text and either refuses it with an error naming the line or copies it
 * without them.
 */
#include "platform/nul_bytes.h"

#include <algorithm>

#include "platform/error.h"

namespace kalupa {

std::size_t LineAt(std::string_view text, std::size_t offset) {
    offset = std::min(offset, text.size());
    std::size_t line = 1;
    for (std::size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) {
            ++line;
        }
    }
    return line;
}

void RefuseNulBytes(std::string_view text) {
    const std::size_t nul = text.find('\0');
    if (nul == std::string_view::npos) {
        return;
    }
    const std::string line = std::to_string(LineAt(text, nul));
    // "Text obsahuje na řádku N znak NUL (bajt 0)."
    throw Error(
        "Text obsahuje na \xF8\xE1"
        "dku " +
            line + " znak NUL (bajt 0).",
        "The text holds a NUL character (byte 0) on line " + line + ".");
}

std::string WithoutNulBytes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::copy_if(text.begin(), text.end(), std::back_inserter(out),
                 [](char c) { return c != '\0'; });
    return out;
}

}  // namespace kalupa
