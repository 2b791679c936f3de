#pragma once

#include <cstddef>
#include <memory>

#include "convert_io/text_source.h"
#include "platform/text_encoding.h"

namespace kalupa {

// What UTF-16 is decoded into: the program's text, or UTF-8 for a reader
// that cuts cells before characters become references (a CSV file's).
enum class Utf16Target { Text, Utf8 };

// A UTF-16 table's text decoded for the streaming run: read from `utf16` in
// pieces of about `pieceBytes` and decoded as Utf16ToText (or Utf16ToUtf8)
// decodes the whole (the mark at the start dropped, a surrogate pair split
// between pieces kept whole, an odd last byte U+FFFD) into a temporary file
// of its own, gone once the source ends. So a UTF-16 table of any size is
// read with the memory of a few pieces, as a Windows-1250 or UTF-8 one is.
// Throws ReadError.
std::unique_ptr<TextSource> DecodedUtf16Source(const TextSource& utf16, Utf16Order order,
                                               std::size_t pieceBytes = std::size_t{4} << 20,
                                               Utf16Target target = Utf16Target::Text);

}  // namespace kalupa
