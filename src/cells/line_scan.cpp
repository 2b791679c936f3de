/*
 * Measures a text in one pass and joins the measures of neighbouring texts: line counts and cell
 * bytes add up, while the most tabs and the longest line take the larger of the two.
 */
#include "cells/line_scan.h"

#include <algorithm>

namespace kalupa {

void TextShape::add(const TextShape& next) {
    lines += next.lines;
    maxTabs = std::max(maxTabs, next.maxTabs);
    longestLine = std::max(longestLine, next.longestLine);
    cellBytes += next.cellBytes;
}

TextShape ScanTextShape(std::string_view text) {
    TextShape shape;
    ForEachLineWithTabs(text, [&shape](std::size_t begin, std::size_t end, std::size_t tabs) {
        ++shape.lines;
        shape.maxTabs = std::max(shape.maxTabs, tabs);
        shape.longestLine = std::max(shape.longestLine, end - begin);
        shape.cellBytes += end - begin - tabs;
    });
    return shape;
}

}  // namespace kalupa
