#pragma once

#include <string>
#include <string_view>

namespace kalupa {

// Appends `text` with "&", "<" and ">" written as "&amp;", "&lt;" and "&gt;",
// so that a browser shows them as they are. A numeric character reference
// ("&#8594;", "&#x2192;") stays a reference. When `lineBreak` is not empty,
// each line feed, which the readers leave where a cell's line broke, becomes
// `lineBreak` as it stands: the text is escaped first, the breaks put in
// after, so that no text of the cell passes as the break's markup.
void AppendEscapedMarkup(std::string_view text, std::string_view lineBreak, std::string& out);

}  // namespace kalupa
