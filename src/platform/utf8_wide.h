#pragma once

#include <string_view>

namespace kalupa::cp1250 {

// Writes the UTF-8 form of `text` at `out`, which has room for three bytes a
// byte of `text` and 64 more; returns where it ends. On processors with
// AVX-512 (its byte instructions and VBMI2) thirty-two bytes are converted at
// a time, so that text mostly of letters with and without diacritics costs a
// fraction of a nanosecond a byte; elsewhere as writeUtf8.
char* writeUtf8Fast(std::string_view text, char* out);

}  // namespace kalupa::cp1250
