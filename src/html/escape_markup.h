#pragma once

#include <string>
#include <string_view>

namespace kalupa {

// Appends `text` with "&", "<" and ">" written as "&amp;", "&lt;" and "&gt;",
// so that a browser shows them as they are. A numeric character reference
// ("&#8594;", "&#x2192;") stays a reference, and every occurrence of `kept`,
// when it is not empty, stays as it stands.
void AppendEscapedMarkup(std::string_view text, std::string_view kept, std::string& out);

// The same written at `out`, which has room for five bytes a byte of `text`
// ("&amp;"); returns where the written bytes end.
char* WriteEscapedMarkup(std::string_view text, std::string_view kept, char* out);

}  // namespace kalupa
