// The renderer from a table's text: the frame's lines and each column's
// ready-made cell texts, set up once, and the frame written around the rows.

#include "html/stream_render.h"

#include <algorithm>
#include <climits>
#include <unordered_map>
#include <utility>

#include "cells/row_labels.h"
#include "html/column_groups.h"
#include "html/generator.h"
#include "html/table_frame.h"
#include "platform/cp1250.h"
#include "platform/str_to_int.h"

namespace kalupa {
namespace {

int numberOr(std::string_view text, int empty) {
    return text.empty() ? empty : StrToInt(text);
}

// S + I + I: the indent of a cell's line.
std::string cellIndentOf(const Settings& s) {
    const std::string unit = IndentUnitOf(s);
    return (s.headAndBody ? unit : std::string()) + unit + unit;
}

}  // namespace

TextTableRenderer::TextTableRenderer(const Settings& settings, std::string_view columnAlignment,
                                     const CellGrid& columnTable, std::string_view headerRows,
                                     std::string_view groupSize, TableShape shape,
                                     TextEncoding encoding, const ColumnCells* columnCells,
                                     const HeaderIds* ids)
    : s_(settings),
      alignment_(columnAlignment.substr(0, std::min(columnAlignment.size(), shape.columns))),
      shape_(shape),
      plan_(settings, static_cast<long long>(std::min<std::uint64_t>(shape.rows, LLONG_MAX - 1)),
            headerRows.empty() ? 1 : StrToInt(headerRows), numberOr(settings.footerRows, 0),
            numberOr(groupSize, 1)),
      headerColumns_(static_cast<int>(std::clamp<long long>(
          numberOr(settings.headerColumns, 0), 0,
          static_cast<long long>(std::min<std::size_t>(shape.columns, INT_MAX - 1))))),
      markedCells_(headerColumns_ > 0 || settings.accessibleHeaders || settings.headerIds),
      ids_(settings.headerIds ? ids : nullptr),
      escape_(settings.escapeMarkup),
      utf8_(encoding == TextEncoding::Utf8),
      lineBreak_(settings.allOnOneLine ? "" : "\r\n"),
      cellIndent_(cellIndentOf(settings)),
      // With one line per cell, each cell carries its indent and line break;
      // with a row on one line, the row line does.
      renderer_(settings, alignment_, columnTable,
                settings.rowOnOneLine ? std::string_view() : std::string_view(cellIndent_),
                settings.rowOnOneLine ? std::string_view() : std::string_view(lineBreak_),
                columnCells) {
    takeFrame(columnTable);
    if (escape_) {
        // A streamed cell ends at its line's end, so holds no line feed.
        renderer_.EscapeContent({});
    }
    placeColumnTexts(columnTable, columnCells);
    if (markedCells_) {
        placeHeaderAttributes();
    }
}

void TextTableRenderer::encode(std::string_view text, std::string& out) const {
    if (!utf8_) {
        out.assign(text);
        return;
    }
    out.resize(3 * text.size() + 1);
    out.resize(static_cast<std::size_t>(cp1250::putUtf8(text.data(), text.size(), out.data()) -
                                        out.data()));
}

void TextTableRenderer::takeFrame(const CellGrid& columnTable) {
    const Settings& settings = s_;
    // The frame's lines, as GenerateTable writes them.
    const TableFrame frame(settings, IndentUnitOf(settings));
    centerOpen_ = frame.centerOpen;
    tableOpen_ = frame.tableOpen;
    captionLine_ = frame.captionLine;
    if (settings.columnGroups) {
        columnGroups_ =
            ColumnGroupLines(settings, frame, columnTable,
                             static_cast<int>(std::min<std::size_t>(shape_.columns, INT_MAX - 1)));
    }
    headOpen_ = frame.headOpen;
    headClose_ = frame.headClose;
    bodyOpen_ = frame.bodyOpen;
    bodyClose_ = frame.bodyClose;
    footOpen_ = frame.footOpen;
    footClose_ = frame.footClose;
    for (std::size_t kind = 0; kind < 4; ++kind) {
        rowOpen_[kind] = frame.rowOpen[kind];
    }
    rowClose_ = frame.rowClose;
    tableClose_ = frame.tableClose;
    centerClose_ = frame.centerClose;
    if (utf8_) {
        // The indent and the line break are ASCII; the cell renderer keeps them.
        for (std::string* text :
             {&centerOpen_, &tableOpen_, &captionLine_, &columnGroups_, &headOpen_, &headClose_,
              &bodyOpen_, &bodyClose_, &footOpen_, &footClose_, &rowClose_, &tableClose_,
              &centerClose_, &rowOpen_[0], &rowOpen_[1], &rowOpen_[2], &rowOpen_[3]}) {
            *text = cp1250::toUtf8(*text);
        }
    }
    sectionLines_ = {headOpen_, headClose_, bodyOpen_, bodyClose_, footOpen_, footClose_};
}

void TextTableRenderer::placeColumnTexts(const CellGrid& columnTable,
                                         const ColumnCells* columnCells) {
    // Columns up to the last one with an alignment code or a row of the
    // column table have styles of their own; every later one takes the first.
    // Texts shared by many columns stand once in the arena.
    const std::size_t own =
        std::max({alignment_.size(), static_cast<std::size_t>(columnTable.writtenRowCount()),
                  columnCells != nullptr ? columnCells->dataLabels.size() : std::size_t{0}});
    std::unordered_map<const char*, std::size_t> placed;
    std::vector<std::string_view> texts;
    std::size_t arenaSize = 0;
    auto place = [&](std::string_view text) {
        const auto [at, fresh] = placed.try_emplace(text.data(), arenaSize);
        if (fresh) {
            texts.push_back(text);
            arenaSize += text.size() + kPadding;
        }
        // The offset stands in the pointer until the arena is made, below.
        // NOLINTNEXTLINE(performance-no-int-to-ptr)
        return Text{reinterpret_cast<const char*>(at->second), text.size()};
    };
    for (int kind = 0; kind < 4; ++kind) {
        std::vector<Column>& columns = columns_[static_cast<std::size_t>(kind)];
        columns.resize(own + 2);
        for (std::size_t col = 1; col < columns.size(); ++col) {
            const std::optional<CellRenderer::PlainCell> plain =
                renderer_.plainCell(static_cast<RowKind>(kind), static_cast<int>(col));
            if (plain) {
                // The ">" stands after the same bytes in the markup's encoding.
                const std::size_t tagEnd =
                    utf8_ ? cp1250::toUtf8(plain->open.substr(0, plain->tagEnd)).size()
                          : plain->tagEnd;
                columns[col] = {true,
                                place(plain->open),
                                place(plain->close),
                                place(plain->filler),
                                plain->convertCase,
                                tagEnd};
            }
        }
        columns[0] = columns.back();
    }
    arena_.reserve(utf8_ ? 3 * arenaSize : arenaSize);
    // Offsets of the program's texts become places of the written ones.
    std::unordered_map<std::size_t, Text> written;
    std::size_t offset = 0;
    for (const std::string_view text : texts) {
        // As above: an offset into the arena until it stops growing.
        // NOLINTNEXTLINE(performance-no-int-to-ptr)
        written[offset] = {reinterpret_cast<const char*>(arena_.size()), text.size()};
        if (utf8_) {
            const std::string form = cp1250::toUtf8(text);
            written[offset].size = form.size();
            arena_ += form;
        } else {
            arena_ += text;
        }
        arena_.append(kPadding, '\0');
        offset += text.size() + kPadding;
    }
    // A cell that may start right to left is looked at in Windows-1250, and
    // so are the cells with header markup.
    utf8Lines_ = utf8_ && !s_.autoDirection && !markedCells_;
    for (std::vector<Column>& columns : columns_) {
        for (Column& column : columns) {
            // A letter case is converted in Windows-1250, before the text is encoded.
            if (column.convertCase != nullptr) {
                utf8Lines_ = false;
            }
            if (!column.plain) {
                utf8Lines_ = false;
                continue;
            }
            for (Text* text : {&column.open, &column.close, &column.filler}) {
                const Text& at = written[reinterpret_cast<std::size_t>(text->data)];
                *text = {arena_.data() + reinterpret_cast<std::size_t>(at.data), at.size};
            }
        }
    }
}

void TextTableRenderer::renderHead(ByteBuffer& out) const {
    if (s_.centreTable) {
        out.append(centerOpen_);
    }
    if (s_.tableTag) {
        out.append(tableOpen_);
    }
    out.append(captionLine_);
    out.append(columnGroups_);
}

void TextTableRenderer::renderTail(ByteBuffer& out) const {
    // The section still open after the last row, if any.
    plan_.linesAfterLast(sectionLines_, [&out](std::string_view line) { out.append(line); });
    if (s_.tableTag) {
        out.append(tableClose_);
    }
    if (s_.centreTable) {
        out.append(centerClose_);
    }
}

void TextTableRenderer::appendText(std::string_view text, ByteBuffer& out) const {
    if (!utf8_) {
        out.append(text);
        return;
    }
    char* at = out.room(3 * text.size() + 1);
    out.setEnd(cp1250::putUtf8(text.data(), text.size(), at));
}

}  // namespace kalupa
