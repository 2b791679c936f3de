#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli/convert_options.h"
#include "platform/text_encoding.h"

namespace kalupa {

// How the input becomes the program's text, worked out before any of it is
// made: its encoding (UTF-16 and UTF-8 recognised with --from auto) and the
// size of the text it gives.
struct Decoding {
    enum class Kind { AsIs, Utf8, Utf16 };
    Kind kind = Kind::AsIs;
    Utf16Order order = Utf16Order::LittleEndian;
    std::vector<std::string_view> parts;  // UTF-8: the input's, decoded side by side
    std::vector<std::size_t> sizes;       // UTF-8: of each part decoded
    std::uint64_t size = 0;
};

// The plan of an input's decoding with --from `encoding`, its UTF-8 parts
// scanned on up to `threads` threads.
Decoding PlanDecoding(const std::string& input, InputEncoding encoding, int threads);

// The text of an input that `plan` decodes (not AsIs), written straight into
// its place: UTF-8 side by side in parts.
std::string Decode(const std::string& input, const Decoding& plan);

}  // namespace kalupa
