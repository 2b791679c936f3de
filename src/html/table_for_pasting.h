#pragma once

#include <string>

#include "document/document.h"

namespace kalupa {

// The document's table as HTML markup for pasting into a word processor, a
// mail program or a visual editor (the clipboard's text/html beside the
// markup itself): the generator's markup with each cell's alignment as an
// inline text-align, which such a paste keeps where the site's style sheet
// and its classes do not come along. Throws Error when the table is too large
// or a number text stops the run.
std::string TableMarkupForPasting(const Document& document);

}  // namespace kalupa
