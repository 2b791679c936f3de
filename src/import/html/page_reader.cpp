#include "import/html/page_reader.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <utility>

#include "import/html/attributes.h"
#include "import/html/cell_text.h"
#include "import/html/table_reader.h"
#include "import/html/tokenizer.h"
#include "platform/ascii.h"

namespace kalupa::html_reader {
namespace {

// Tables open inside each other that are read as tables; deeper ones are
// text of the innermost.
constexpr std::size_t kMaxDepth = 32;
// The cells a page's tables may lay out, spans included, for each byte of the
// page (and at least kMinCellBudget): a few bytes of spans cannot make a
// table of millions of cells.
constexpr std::size_t kCellsPerByte = 16;
constexpr std::size_t kMinCellBudget = std::size_t{1} << 16;

// What an end tag does inside a table, by the kind of its element.
struct EndTagRule {
    enum class Step : std::uint8_t {
        Content,  // none: the tag belongs to the cells' text
        Table,    // ends a table (or one not tracked, or one a comment hid)
        Part,     // ends a part of the innermost table: `part`
        Nothing,  // col, colgroup: nothing of a cell
    };
    Step step = Step::Content;
    void (TableReader::*part)() = nullptr;
    // How the cells of the tables around see the tag, once it is done: as a
    // line's end, or only as a tag kept in the markup.
    bool keptOnly = false;
};

constexpr std::array<EndTagRule, kTagKinds> kEndTagRules = [] {
    using Step = EndTagRule::Step;
    std::array<EndTagRule, kTagKinds> rules{};
    auto rule = [&rules](Tag tag) -> EndTagRule& { return rules[static_cast<std::size_t>(tag)]; };
    rule(Tag::Table) = {Step::Table};
    rule(Tag::Caption) = {Step::Part, &TableReader::endCaption};
    rule(Tag::Thead) = {Step::Part, &TableReader::endGroup};
    rule(Tag::Tbody) = {Step::Part, &TableReader::endGroup};
    rule(Tag::Tfoot) = {Step::Part, &TableReader::endGroup};
    rule(Tag::Tr) = {Step::Part, &TableReader::endRow};
    rule(Tag::Td) = {Step::Part, &TableReader::endCell, true};
    rule(Tag::Th) = {Step::Part, &TableReader::endCell, true};
    rule(Tag::Col) = {Step::Nothing};
    return rules;
}();

// How many table start tags ("<table" then a blank, "/", ">" or the end) a
// run of text holds, in any letter case.
std::size_t tableStartsIn(std::string_view text) {
    constexpr std::string_view kStart = "<table";
    std::size_t count = 0;
    for (std::size_t at = text.find('<'); at != std::string_view::npos;
         at = text.find('<', at + 1)) {
        if (text.size() - at < kStart.size()) {
            break;
        }
        const bool same = StartsWithIgnoringAsciiCase(text.substr(at), kStart);
        const std::size_t after = at + kStart.size();
        const char c = after < text.size() ? text[after] : ' ';
        if (same && (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '/' ||
                     c == '>')) {
            ++count;
        }
    }
    return count;
}

class PageReader {
public:
    PageReader(std::string_view page, const HtmlReading& reading, Selection selection,
               std::size_t index, const std::string* emptyFiller)
        : tokenizer_(page, reading.plainCells),
          reading_(reading),
          selection_(selection),
          index_(index),
          emptyFiller_(emptyFiller),
          budget_(std::max(page.size() * kCellsPerByte, kMinCellBudget)) {}

    void run();

    PageTables tables;

private:
    TableReader* innermost() { return stack_.empty() ? nullptr : stack_.back().get(); }
    void startTable();
    void endTable();
    void textRun(std::string_view text);
    // Whether a text here is some open cell's.
    bool textWanted() {
        return !stack_.empty() && (stack_.size() > 1 || stack_.back()->text().active());
    }
    // The open tables' cells that a tag or text inside them reaches, the
    // innermost table's own one first when `own`.
    template <typename Fn>
    void forEachSink(bool own, Fn&& fn);
    // A tag of a table inside the cells of the tables around it.
    void structureInOuterCells(bool cellStart, std::string_view source);
    void contentStartTag(const TagToken& tag);
    void contentEndTag(const TagToken& tag);
    void startTag(const TagToken& tag);
    void endTag(const TagToken& tag);
    void bogusComment(std::string_view text);
    // The quick reading: the rest of a cell just started, when it is plain;
    // false (nothing read) otherwise.
    bool plainCell();
    // The quick reading: the cells of a row from here on, as long as they
    // are plain. False when it read none.
    bool plainCells();

    Tokenizer tokenizer_;
    const HtmlReading& reading_;
    Selection selection_;
    std::size_t index_;
    const std::string* emptyFiller_;
    std::size_t budget_;
    bool done_ = false;
    bool fullOpen_ = false;    // a Full table of FirstWithCells is open
    std::size_t started_ = 0;  // tables started so far
    std::vector<std::unique_ptr<TableReader>> stack_;
    std::vector<std::size_t> summaryOf_;  // for each open table, its summary's index
    std::size_t untracked_ = 0;           // tables open beyond kMaxDepth
    // Table start tags a bogus comment ("<![CDATA[<table>", "<!x<table>")
    // swallowed outside every table, not yet matched by an end tag: a browser
    // sees no table there, so the rows after one are no fragment of a table.
    std::size_t hiddenTables_ = 0;
};

void PageReader::startTable() {
    Mode mode = Mode::Skip;
    switch (selection_) {
        case Selection::One:
            mode = started_ == index_ ? Mode::Full : Mode::Skip;
            break;
        case Selection::FirstWithCells:
            if (!fullOpen_) {
                mode = Mode::Full;
                fullOpen_ = true;
            }
            break;
        case Selection::All:
            mode = Mode::Summary;
            summaryOf_.push_back(tables.summaries.size());
            tables.summaries.emplace_back();
            break;
    }
    ++started_;
    stack_.push_back(std::make_unique<TableReader>(mode, static_cast<int>(stack_.size()), reading_,
                                                   emptyFiller_, &budget_));
    if (mode == Mode::Full) {
        // Room for a table as large as the rest of the page may hold, as
        // cells of a few letters in markup of a few tags each take it: filled
        // without growing, and untouched room costs nothing.
        const std::size_t rest =
            tokenizer_.page().size() - std::min(tokenizer_.position(), tokenizer_.page().size());
        stack_.back()->result().cells.reserve(rest / 3, rest / 16);
    }
}

void PageReader::endTable() {
    std::unique_ptr<TableReader> table = std::move(stack_.back());
    stack_.pop_back();
    table->finish();
    switch (table->mode()) {
        case Mode::Full:
            if (selection_ == Selection::One || table->hasCells()) {
                tables.taken = std::move(table->result());
                done_ = true;
            }
            fullOpen_ = false;
            break;
        case Mode::Summary:
            tables.summaries[summaryOf_.back()] = std::move(table->summary());
            summaryOf_.pop_back();
            break;
        case Mode::Skip:
            break;
    }
}

template <typename Fn>
void PageReader::forEachSink(bool own, Fn&& fn) {
    for (std::size_t i = stack_.size(); i-- > 0;) {
        if (!own && i + 1 == stack_.size()) {
            continue;
        }
        CellText& text = stack_[i]->text();
        if (text.active()) {
            fn(text);
        }
    }
}

void PageReader::textRun(std::string_view text) {
    forEachSink(true, [text](CellText& sink) { sink.text(text); });
}

void PageReader::structureInOuterCells(bool cellStart, std::string_view source) {
    if (stack_.size() < 2 && untracked_ == 0) {
        return;  // no table around this one
    }
    const bool keep = reading_.keepMarkup;
    forEachSink(untracked_ > 0, [&](CellText& sink) {
        if (keep) {
            sink.tag(source);
        } else if (cellStart) {
            sink.space();
        } else {
            sink.blockBoundary();
        }
    });
}

void PageReader::contentStartTag(const TagToken& tag) {
    std::optional<WhiteSpace> rule;
    if (tag.tag == Tag::Pre) {
        rule = WhiteSpace::Keep;
    } else if (tag.tag == Tag::Other &&
               FindIgnoringAsciiCase(tag.attributes, "style") != std::string::npos) {
        ForEachAttribute(tag.attributes, [&rule](const Attribute& a) {
            if (EqualsIgnoringAsciiCase(a.name, "style")) {
                rule = WhiteSpaceOf(a.value);
            }
        });
    }
    const bool keep = reading_.keepMarkup;
    forEachSink(true, [&](CellText& sink) {
        switch (tag.tag) {
            case Tag::Br:
                sink.lineBreak();
                break;
            case Tag::Block:
            case Tag::Pre:
                keep ? sink.tag(tag.source) : sink.blockBoundary();
                break;
            default:
                sink.tag(tag.source);
                break;
        }
        if (tag.tag == Tag::Pre || tag.tag == Tag::Other || tag.tag == Tag::Block) {
            sink.elementStarted(tag.name, rule);
        }
    });
}

void PageReader::contentEndTag(const TagToken& end) {
    const std::string_view name = end.name;
    const Tag tag = end.tag;
    const std::string_view source = end.source;
    const bool keep = reading_.keepMarkup;
    forEachSink(true, [&](CellText& sink) {
        if (tag == Tag::Br) {
            sink.lineBreak();  // "</br>" reads as "<br>"
            return;
        }
        if ((tag == Tag::Block || tag == Tag::Pre) && !keep) {
            sink.blockBoundary();
        } else {
            sink.tag(source);
        }
        sink.elementEnded(name);
    });
}

void PageReader::startTag(const TagToken& tag) {
    TableReader* table = untracked_ > 0 ? nullptr : innermost();
    const bool tracked = untracked_ == 0;
    switch (tag.tag) {
        case Tag::Table:
            if (!tracked) {
                ++untracked_;
                structureInOuterCells(false, tag.source);
                return;
            }
            if (table != nullptr && !table->inCell() && !table->inCaption()) {
                // A table where a table's cell would be closes that table.
                endTable();
                if (done_) {
                    return;
                }
            }
            if (stack_.size() >= kMaxDepth) {
                ++untracked_;
                structureInOuterCells(false, tag.source);
                return;
            }
            startTable();
            // Into the cells around it once it is open, as its end tag is
            // before it closes: a table inside a cell is kept whole.
            structureInOuterCells(false, tag.source);
            return;
        case Tag::Caption:
            if (table != nullptr && !table->inCell()) {
                structureInOuterCells(false, tag.source);
                table->startCaption();
                return;
            }
            break;
        case Tag::Thead:
        case Tag::Tbody:
        case Tag::Tfoot:
            if (table != nullptr) {
                structureInOuterCells(false, tag.source);
                table->endCaption();
                table->startGroup(tag.tag == Tag::Thead   ? Section::Head
                                  : tag.tag == Tag::Tfoot ? Section::Foot
                                                          : Section::Body);
                return;
            }
            break;
        case Tag::Tr:
        case Tag::Td:
        case Tag::Th:
            if (tracked && table == nullptr && hiddenTables_ > 0) {
                return;  // rows of a table a comment hid: a browser ignores them
            }
            if (tracked && table == nullptr) {
                // Rows without a table: a fragment of one.
                startTable();
                table = innermost();
            }
            if (table != nullptr) {
                structureInOuterCells(tag.tag != Tag::Tr, tag.source);
                table->endCaption();
                if (tag.tag == Tag::Tr) {
                    table->startRow();
                } else {
                    table->startCell(tag.tag == Tag::Th, tag.attributes);
                }
                return;
            }
            break;
        case Tag::Col:
            if (table != nullptr) {
                return;
            }
            break;
        default:
            break;
    }
    contentStartTag(tag);
}

void PageReader::endTag(const TagToken& tag) {
    const EndTagRule& rule = kEndTagRules[static_cast<std::size_t>(tag.tag)];
    TableReader* table = untracked_ > 0 ? nullptr : innermost();
    switch (rule.step) {
        case EndTagRule::Step::Table:
            if (untracked_ > 0) {
                --untracked_;
                structureInOuterCells(false, tag.source);
            } else if (table != nullptr) {
                structureInOuterCells(false, tag.source);
                endTable();
            } else if (hiddenTables_ > 0) {
                --hiddenTables_;
            }
            return;
        case EndTagRule::Step::Part:
            if (table != nullptr) {
                (table->*rule.part)();
                if (!rule.keptOnly) {
                    structureInOuterCells(false, tag.source);
                } else if (reading_.keepMarkup) {
                    structureInOuterCells(true, tag.source);
                }
                return;
            }
            break;
        case EndTagRule::Step::Nothing:
            if (table != nullptr) {
                return;
            }
            break;
        case EndTagRule::Step::Content:
            break;
    }
    contentEndTag(tag);
}

void PageReader::bogusComment(std::string_view text) {
    if (stack_.empty() && untracked_ == 0) {
        hiddenTables_ += tableStartsIn(text);
    }
}

[[gnu::flatten]] bool PageReader::plainCells() {
    if (stack_.size() != 1 || untracked_ != 0 || reading_.keepMarkup) {
        return false;
    }
    TableReader& table = *stack_.back();
    if (table.mode() != Mode::Full || !table.inRow() || table.inCell() || table.inCaption() ||
        !table.noneHeld()) {
        return false;
    }
    bool read = false;
    for (;;) {
        const QuickCell cell = tokenizer_.quickRowStep();
        switch (cell.step) {
            case QuickStep::None:
                return read;
            case QuickStep::RowEnded:
                table.endRow();
                return true;
            case QuickStep::NextRow:
                table.endRow();
                table.startRow();
                read = true;
                break;
            case QuickStep::CellStarted:
                table.placeCell(cell.header, 1, 1, std::nullopt, false);
                return true;
            case QuickStep::Cell:
                table.addPlainCell(cell.header, cell.text);
                read = true;
                break;
            case QuickStep::CellTag: {
                // As the careful reading takes the start tag, and then the
                // cell's text when it is plain.
                const CellAttributes& attributes = table.attributesOf(cell.text);
                if (attributes.plain()) {
                    const std::optional<std::string_view> text = tokenizer_.quickCellRest();
                    if (text) {
                        table.addPlainCell(cell.header, *text, attributes.align);
                        read = true;
                        break;
                    }
                    table.startCell(cell.header, cell.text);
                    return true;
                }
                table.startCell(cell.header, cell.text);
                if (!plainCell() || !table.noneHeld()) {
                    return true;
                }
                read = true;
                break;
            }
        }
    }
}

bool PageReader::plainCell() {
    if (stack_.size() != 1 || untracked_ != 0 || reading_.keepMarkup) {
        return false;
    }
    TableReader& table = *stack_.back();
    if (!table.inCell() || table.mode() != Mode::Full || !table.text().collapsing()) {
        return false;
    }
    const std::optional<std::string_view> text = tokenizer_.quickCellRest();
    if (!text) {
        return false;
    }
    if (!text->empty()) {
        table.text().plainRun(*text);
    }
    table.endCell();
    return true;
}

void PageReader::run() {
    while (!done_) {
        // Text outside every cell is read by no one: rows of plain cells
        // may start here.
        if (!textWanted() && plainCells()) {
            continue;
        }
        const Token token = tokenizer_.next();
        switch (token.kind) {
            case TokenKind::End:
                while (!done_ && !stack_.empty()) {
                    endTable();
                }
                return;
            case TokenKind::Text:
                textRun(token.text);
                break;
            case TokenKind::BogusComment:
                bogusComment(token.text);
                break;
            case TokenKind::EndTag:
                endTag(token.tag);
                break;
            case TokenKind::StartTag:
                startTag(token.tag);
                if (token.tag.tag == Tag::Td || token.tag.tag == Tag::Th) {
                    plainCell();
                } else if (token.tag.tag == Tag::Tr) {
                    plainCells();
                }
                break;
        }
    }
}

// The cell text the filler of empty cells reads as, when it reads as any.
std::optional<std::string> fillerText(const HtmlReading& reading) {
    if (reading.emptyFiller.empty()) {
        return std::nullopt;
    }
    HtmlReading plain = reading;
    plain.emptyFiller.clear();
    const std::string page = "<table><tr><td>" + reading.emptyFiller + "</td></tr></table>";
    PageReader reader(page, plain, Selection::One, 0, nullptr);
    reader.run();
    const std::optional<ImportedTable>& taken = reader.tables.taken;
    if (!taken || taken->cells.rowCount() == 0 || taken->cells.row(0).empty()) {
        return std::nullopt;
    }
    std::string text(taken->cells.cellText(taken->cells.row(0)[0]));
    if (text.empty()) {
        return std::nullopt;
    }
    return text;
}

}  // namespace

PageTables ReadPage(std::string_view page, const HtmlReading& reading, Selection selection,
                    std::size_t index) {
    const std::optional<std::string> filler = fillerText(reading);
    PageReader reader(page, reading, selection, index, filler ? &*filler : nullptr);
    reader.run();
    return std::move(reader.tables);
}

}  // namespace kalupa::html_reader
