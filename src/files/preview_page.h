#pragma once

#include <string>
#include <string_view>

#include "platform/text_encoding.h"

// The browser preview page: the markup wrapped in the user's texts before and
// after it, written as "kalupa.html" for the browser to open.
namespace kalupa {

inline constexpr const char* kPreviewPageName = "kalupa.html";

// `before`, `output` and `after` joined directly, nothing between them; then
// every CR LF pair and every lone CR or LF becomes one CR LF. The bytes are
// otherwise kept (Windows-1250, no byte-order mark, nothing added at the end).
std::string PreviewPageText(std::string_view before, std::string_view output,
                            std::string_view after);

// The page as it is written, in `encoding`: PreviewPageText, and when `before`
// has no "charset=" of its own (in any letter case), a first line
// `<meta charset="...">` naming the encoding, so that the browser need not
// guess; it follows a "<!DOCTYPE" declaration that opens `before`, which must
// stay first for the page to keep its standards mode, and the "<html>" and
// "<head>" tags that open it after that, in which the element belongs.
std::string PreviewPageBytes(std::string_view before, std::string_view output,
                             std::string_view after, TextEncoding encoding);

// The directory the page goes into, created when missing: $XDG_RUNTIME_DIR
// when it is a real directory owned by the user with mode 0700, otherwise
// "kalupa-<uid>" in the temporary directory ($TMPDIR or /tmp), created with
// mode 0700 and accepted only when it is a real directory (no link) owned by
// the user that neither group nor others can write to. No trailing "/".
// Throws kalupa::Error when no such directory can be had.
std::string PreviewPageDirectory();

// Writes `pageBytes` as PreviewPageDirectory() + "/kalupa.html" and returns that
// full path. The page is written to a new file in the same directory and then
// renamed over the old page, so whatever stands at the page's path (a link
// included) is replaced, never followed or written through. Throws
// kalupa::Error when the page cannot be written.
std::string WritePreviewPage(std::string_view pageBytes);

}  // namespace kalupa
