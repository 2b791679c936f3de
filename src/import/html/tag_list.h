// The elements the reader tells apart, each with its kind (html_reader::Tag):
// X(name in lower case, kind). Every other element is Tag::Other: its tags
// are kept in a cell's markup or dropped, its text read.
//
// Included where the list is expanded; no include guard on purpose.

// clang-format off
#define KALUPA_HTML_TAGS(X)                                                                     \
    /* The table's structure. */                                                                \
    X("table", Table) X("caption", Caption)                                                     \
    X("thead", Thead) X("tbody", Tbody) X("tfoot", Tfoot)                                       \
    X("tr", Tr) X("td", Td) X("th", Th)                                                         \
    X("col", Col) X("colgroup", Col)                                                            \
    /* A line break inside a cell. */                                                           \
    X("br", Br)                                                                                 \
    /* White space kept. */                                                                     \
    X("pre", Pre) X("listing", Pre)                                                             \
    /* Elements that start and end a line of text. */                                           \
    X("p", Block) X("hr", Block)                                                                \
    X("h1", Block) X("h2", Block) X("h3", Block) X("h4", Block) X("h5", Block) X("h6", Block)    \
    X("li", Block) X("ul", Block) X("ol", Block) X("dl", Block) X("dt", Block) X("dd", Block)   \
    X("div", Block) X("nav", Block) X("form", Block) X("aside", Block)                          \
    X("header", Block) X("footer", Block) X("figure", Block) X("center", Block)                 \
    X("address", Block) X("article", Block) X("section", Block) X("fieldset", Block)            \
    X("blockquote", Block) X("figcaption", Block)                                               \
    /* Elements without content or end tag. */                                                  \
    X("img", Void) X("wbr", Void) X("meta", Void) X("link", Void) X("area", Void)               \
    X("base", Void) X("input", Void) X("embed", Void) X("param", Void) X("track", Void)         \
    X("source", Void)                                                                           \
    /* Elements whose content is no markup. */                                                  \
    X("xmp", RawText) X("style", RawText) X("title", RawText) X("script", RawText)              \
    X("iframe", RawText) X("noembed", RawText) X("textarea", RawText) X("noframes", RawText)
// clang-format on
