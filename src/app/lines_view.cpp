/*
 * Shows a byte text in a scroll area and turns mouse and key events into a selection of byte
 * offsets. setBytes and bytesChanged find where the lines start, and drawing, hit tests and
 * movement all look lines up there. The cursor and the anchor are kept as bytes and become display
 * columns only to draw, to scroll or to change lines. Mouse points go through offsetAt and
 * movement keys through cursorAfter, and both end in moveCursor, which scrolls and repaints. The
 * line starts, the checkpoints and the two offsets describe one state of the text, so they must be
 * renewed together when it changes.
 */
#include "app/lines_view.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <array>
#include <limits>

#include "app/worker_threads.h"
#include "platform/line_starts.h"
#include "platform/text_encoding.h"
#include "qt_text/qt_text.h"

namespace kalupa {
namespace {

// The width of a line break's highlight, in characters, when it is selected.
constexpr int kBreakMark = 1;

// Text as the view shows it: a file's UTF-8, or the bytes as they are.
QString ShownText(std::string_view bytes, bool utf8File) {
    // Bytes shown as they are need no detour. Otherwise the text is encoded as for a UTF-8 file
    // and decoded again, so the result reads as that file would.
    if (!utf8File) {
        return toQString(bytes);
    }
    const std::string utf8 = EncodeText(bytes, TextEncoding::Utf8);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// The keys that would change a text in an editor.
bool isEditKey(const QKeyEvent* event) {
    if (event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut) ||
        event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo)) {
        return true;
    }
    switch (event->key()) {
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return true;
        case Qt::Key_Tab:
            // Ctrl+Tab switches tabs; Tab alone types a tab.
            return !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        default:
            break;
    }
    // Escape and its like carry a control character as text, which isPrint turns down. Ctrl or
    // Meta with a letter is a shortcut, not typing; Alt alone does not rule a key out.
    const QString text = event->text();
    return !text.isEmpty() && text.at(0).isPrint() &&
           !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
}

}  // namespace

// bytes_ starts as an empty string, not null, because bytes() dereferences it unchecked; the
// shared setBytes keeps this rule.
LinesView::LinesView(QWidget* parent)
    : QAbstractScrollArea(parent), bytes_(std::make_shared<const std::string>()) {
    // Places are computed as column times the width of one character, which needs a font of fixed
    // width.
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // With both bars always shown, a change of their ranges does not change the viewport's size,
    // from which updateScrollBars computes those ranges.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    // paintEvent draws only text, highlight and cursor, so the background has to come from the
    // automatic fill.
    viewport()->setAutoFillBackground(true);
    viewport()->setBackgroundRole(QPalette::Base);
    updateScrollBars();
}

void LinesView::setBytes(std::string bytes) {
    setBytes(std::make_shared<const std::string>(std::move(bytes)));
}

void LinesView::setBytes(std::shared_ptr<const std::string> bytes) {
    // A null pointer becomes an empty text, so that bytes() stays valid.
    bytes_ = bytes ? std::move(bytes) : std::make_shared<const std::string>();
    // A text of hundreds of megabytes (a million rows' markup) has its lines
    // found on several threads, straight into a vector of their number.
    lineStarts_ = LineStarts(*bytes_, WindowWorkerThreads());
    longestLine_ = lineStarts_.longest();
    shownSize_ = bytes_->size();
    anchor_ = 0;
    cursor_ = 0;
    // Checkpoints are keyed by line number and hold places in the old text, so they would mislead
    // walks over the new one.
    checkpoints_.clear();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    updateScrollBars();
    viewport()->update();
}

// The owner has already changed the text, so its former size is known only from shownSize_, which
// must be read before it is renewed. With 10 bytes all selected and a text grown to 25, the
// selection becomes 0 to 25; a selection of 2 to 5 stays there, moved back only if it now falls
// inside a unit.
void LinesView::bytesChanged() {
    // A selection of the whole text (F8 makes one) stays the whole.
    const bool whole = shownSize_ != 0 && std::min(anchor_, cursor_) == 0 &&
                       std::max(anchor_, cursor_) == shownSize_;
    lineStarts_ = LineStarts(*bytes_, WindowWorkerThreads());
    longestLine_ = lineStarts_.longest();
    shownSize_ = bytes().size();
    checkpoints_.clear();
    // The offsets are cut to the new size first, as the text may have shrunk. unitStart looks the
    // line up, so the new line starts must already be in place.
    anchor_ = unitStart(std::min(anchor_, bytes().size()));
    cursor_ = unitStart(std::min(cursor_, bytes().size()));
    if (whole) {
        // A whole selection made backwards comes out forwards here, with the cursor at the end.
        anchor_ = 0;
        cursor_ = bytes().size();
    }
    updateScrollBars();
    viewport()->update();
}

void LinesView::showAsUtf8File(bool utf8) {
    if (utf8 == utf8File_) {
        return;
    }
    utf8File_ = utf8;
    // The line starts depend on the bytes alone and stay. The offsets are snapped after the mode
    // is set, because unitStart changes nothing while the bytes are shown as they are.
    checkpoints_.clear();
    anchor_ = unitStart(anchor_);
    cursor_ = unitStart(cursor_);
    viewport()->update();
}

QString LinesView::text() const {
    return ShownText(bytes(), utf8File_);
}

// The span points into a vector held by checkpoints_, so it must not be kept across a call that
// clears the map. Adding other lines does no harm, since an unordered_map does not move its
// elements.
std::span<const ShownPlace> LinesView::checkpoints(qsizetype index) const {
    const std::string_view text = line(index);
    if (!utf8File_ || text.size() <= kExpandLimit) {
        return {};
    }
    auto found = checkpoints_.find(index);
    if (found == checkpoints_.end()) {
        found = checkpoints_.emplace(index, ShownCheckpoints(text, true)).first;
    }
    return found->second;
}

// Works within one line: the offset is made relative to the line's start, moved back there, and
// made absolute again.
std::size_t LinesView::unitStart(std::size_t offset) const {
    if (!utf8File_ || lineStarts_.empty()) {
        return offset;
    }
    const qsizetype index = lineOf(offset);
    const std::size_t begin = lineStart(index);
    return begin + ShownUnitStart(line(index), true, offset - begin);
}

// Characters taken straight from the bytes gather in `plain` and go out as one piece; a character
// from a reference first flushes them, then goes out alone. For "ab", a reference one column wide
// and "c", the pieces are "ab" at column 0, the character at 2 and "c" at 3.
template <typename Piece>
void LinesView::forEachShownPiece(qsizetype index, int from, int to, Piece piece) const {
    const std::string_view text = line(index);
    ShownWalk walk(text, utf8File_, ShownPlaceAtColumn(text, utf8File_, checkpoints(index), from));
    std::string plain;
    // The column comes from the walk itself and not from `from`, so the first piece is placed
    // where the walk really begins.
    int plainColumn = walk.place().column;
    const auto flush = [&] {
        if (!plain.empty()) {
            piece(plainColumn, toQString(plain));
            plain.clear();
        }
    };
    for (; !walk.atEnd() && walk.place().column < to; walk.next()) {
        const ShownPlace place = walk.place();
        if (walk.character() != 0) {
            flush();
            const char32_t character = walk.character();
            piece(place.column, QString::fromUcs4(&character, 1));
            // A tab that comes next adds blanks without setting plainColumn, so the start of the
            // coming run has to be set here.
            plainColumn = place.column + walk.width();
        } else if (text[place.byte] == '\t' && text.size() <= kExpandLimit) {
            // The blanks fill the tab up to the width the walk gives it. In a line longer than
            // kExpandLimit a tab takes the branch below and goes out as the byte it is.
            plain.append(static_cast<std::size_t>(walk.width()), ' ');
        } else {
            if (plain.empty()) {
                plainColumn = place.column;
            }
            plain.push_back(text[place.byte]);
        }
    }
    // The last run has no reference after it to send it out.
    flush();
}

QString LinesView::shownLine(qsizetype index) const {
    QString shown;
    forEachShownPiece(index, 0, std::numeric_limits<int>::max(),
                      [&shown](int /*column*/, const QString& piece) { shown += piece; });
    return shown;
}

std::size_t LinesView::lineEnd(qsizetype index) const {
    const auto i = static_cast<std::size_t>(index);
    std::size_t end = i + 1 < lineStarts_.size() ? lineStarts_[i + 1] : bytes().size();
    // Strip the line break: CR LF, a lone LF or a lone CR.
    if (end > lineStarts_[i] && bytes()[end - 1] == '\n') {
        --end;
        // In a line that is a lone LF, `end` has now reached the line's start, and the byte before
        // it belongs to the previous line or lies before the text.
        if (end > lineStarts_[i] && bytes()[end - 1] == '\r') {
            --end;
        }
    } else if (end > lineStarts_[i] && bytes()[end - 1] == '\r') {
        --end;
    }
    return end;
}

// The view points into the text itself and holds only until the text is replaced or changed.
std::string_view LinesView::line(qsizetype index) const {
    const std::size_t begin = lineStart(index);
    return std::string_view(bytes()).substr(begin, lineEnd(index) - begin);
}

qsizetype LinesView::lineOf(std::size_t offset) const {
    if (lineStarts_.empty()) {
        return 0;
    }
    return std::max<qsizetype>(0, static_cast<qsizetype>(lineStarts_.countUpTo(offset)) - 1);
}

void LinesView::select(std::size_t anchor, std::size_t cursor) {
    // Offsets beyond the text are cut to its end, and one inside a unit moves back to the unit's
    // start.
    anchor_ = unitStart(std::min(anchor, bytes().size()));
    cursor_ = unitStart(std::min(cursor, bytes().size()));
    ensureCursorVisible();
    viewport()->update();
}

// Does not scroll, unlike select, so the view stays where the user was reading.
void LinesView::selectAll() {
    anchor_ = 0;
    cursor_ = bytes().size();
    viewport()->update();
}

void LinesView::clearSelection() {
    anchor_ = cursor_;
    viewport()->update();
}

// An empty text never counts as selected, and the direction of the selection does not matter.
bool LinesView::allSelected() const {
    return !bytes().empty() && std::min(anchor_, cursor_) == 0 &&
           std::max(anchor_, cursor_) == bytes().size();
}

std::string_view LinesView::selectedBytes() const {
    // The cursor may stand before the anchor, so the two are put in order first.
    const std::size_t from = std::min(anchor_, cursor_);
    return std::string_view(bytes()).substr(from, std::max(anchor_, cursor_) - from);
}

QString LinesView::selectedText() const {
    return ShownText(selectedBytes(), utf8File_);
}

void LinesView::copy() {
    if (!selectedBytes().empty()) {
        QApplication::clipboard()->setText(selectedText());
    }
}

int LinesView::lineHeight() const {
    // Callers divide by this and by charWidth, hence the minimum of 1.
    return std::max(1, QFontMetrics(font()).height());
}

int LinesView::charWidth() const {
    return std::max(1, QFontMetrics(font()).horizontalAdvance(QLatin1Char('x')));
}

int LinesView::displayColumn(qsizetype index, std::size_t column) const {
    return ShownColumn(line(index), utf8File_, checkpoints(index), column);
}

std::size_t LinesView::offsetAt(const QPoint& point) const {
    if (lineStarts_.empty()) {
        return 0;
    }
    const int height = lineHeight();
    // Rounds down above the viewport too, where plain division would give row 0. With a height of
    // 16, y -1 and -16 give row -1, and y -17 gives -2. A drag past the top edge thus reaches the
    // lines above.
    const int row = point.y() >= 0 ? point.y() / height : -1 - (-point.y() - 1) / height;
    const qsizetype index =
        std::clamp<qsizetype>(verticalScrollBar()->value() + row, 0, lineCount() - 1);
    const int width = charWidth();
    // Half a character is added so that the nearer gap between characters wins. With a width of 8
    // and no scrolling, x 3 gives column 0 and x 4 gives column 1.
    const int target = std::max(0, point.x() + horizontalScrollBar()->value() + width / 2) / width;
    return lineStart(index) + ShownByteNearest(line(index), utf8File_, checkpoints(index), target);
}

void LinesView::ensureCursorVisible() {
    if (lineStarts_.empty()) {
        return;
    }
    const qsizetype index = lineOf(cursor_);
    QScrollBar* vertical = verticalScrollBar();
    const int visible = std::max(1, viewport()->height() / lineHeight());
    if (index < vertical->value()) {
        vertical->setValue(static_cast<int>(index));
    } else if (index >= vertical->value() + visible) {
        vertical->setValue(static_cast<int>(index) - visible + 1);
    }
    // A cursor within or behind the line break is taken as standing at the end of the line's text.
    const std::size_t column = std::min(cursor_, lineEnd(index)) - lineStart(index);
    const int x = displayColumn(index, column) * charWidth();
    QScrollBar* horizontal = horizontalScrollBar();
    // Scrolling leaves four characters of room beside the cursor, so that it does not scroll again
    // at each step. With characters 8 wide, a viewport of 400 and x 800, the bar goes to 432 and
    // the cursor appears at 368.
    if (x < horizontal->value()) {
        horizontal->setValue(std::max(0, x - 4 * charWidth()));
    } else if (x > horizontal->value() + viewport()->width() - 2 * charWidth()) {
        horizontal->setValue(x - viewport()->width() + 4 * charWidth());
    }
}

void LinesView::moveCursor(std::size_t offset, bool extend) {
    // The anchor copies the cursor after it has been snapped, so a collapsed selection is really
    // empty.
    cursor_ = unitStart(std::min(offset, bytes().size()));
    if (!extend) {
        anchor_ = cursor_;
    }
    ensureCursorVisible();
    viewport()->update();
}

void LinesView::updateScrollBars() {
    const int height = lineHeight();
    const int width = charWidth();
    const int visibleLines = viewport()->height() / height;
    verticalScrollBar()->setRange(
        0, static_cast<int>(std::clamp<qsizetype>(lineCount() - visibleLines, 0, 1 << 30)));
    verticalScrollBar()->setPageStep(std::max(1, visibleLines));
    verticalScrollBar()->setSingleStep(1);
    // An estimate from the longest line, which spares measuring each line. It is computed in long
    // long and clamped before the cast, since the product for a very long line may not fit an int.
    const long long shownWidth =
        static_cast<long long>(longestLine_) * kTabWidth * width / 2 + 2LL * width;
    const long long maxX = std::clamp<long long>(shownWidth - viewport()->width(), 0, 1 << 30);
    horizontalScrollBar()->setRange(0, static_cast<int>(maxX));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setSingleStep(width * 4);
}

void LinesView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void LinesView::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(viewport());
    const int height = lineHeight();
    const int width = charWidth();
    const int scrollX = horizontalScrollBar()->value();
    // The scroll position is split into whole columns and leftover pixels. With scrollX 20 and a
    // width of 8, drawing starts at column 2, shifted 4 pixels to the left.
    const int firstColumn = scrollX / width;
    const int xShift = scrollX % width;
    // Two more than fit: one for the column cut off at the left, one for the right edge.
    const int columns = viewport()->width() / width + 2;
    const qsizetype first = verticalScrollBar()->value();
    const qsizetype last = std::min(lineCount(), first + viewport()->height() / height + 2);
    const std::size_t selFrom = std::min(anchor_, cursor_);
    const std::size_t selTo = std::max(anchor_, cursor_);
    const QColor textColor = palette().color(QPalette::Text);
    const QColor selectedColor = palette().color(QPalette::HighlightedText);
    const QColor highlight = palette().color(QPalette::Highlight);
    for (qsizetype i = first; i < last; ++i) {
        const int y = static_cast<int>(i - first) * height;
        const QRect rect(0, y, viewport()->width(), height);
        // Called a second time for a line with a selection, in the other colour, so both passes
        // put the glyphs in the same places.
        const auto draw = [&] {
            forEachShownPiece(
                i, firstColumn, firstColumn + columns, [&](int column, const QString& piece) {
                    const QRect at((column - firstColumn) * width - xShift, y,
                                   (columns + 1) * width, height);
                    painter.drawText(at, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                                     piece);
                });
        };
        painter.setPen(textColor);
        draw();

        // The selected part of this line, its line break counted as a mark.
        const std::size_t begin = lineStart(i);
        const std::size_t end = lineEnd(i);
        const std::size_t next = i + 1 < lineCount() ? lineStart(i + 1) : bytes().size();
        // Both ranges exclude their end, so a selection that stops at this line's first byte does
        // not touch it.
        if (selFrom < next && selTo > begin && selFrom != selTo) {
            const int left = displayColumn(i, std::max(selFrom, begin) - begin);
            int right = displayColumn(i, std::min(selTo, end) - begin);
            // The mark shows that the break is selected too. For "ab" with CR LF, a selection of 0
            // to 4 is highlighted three columns wide, and one of 0 to 2 only two.
            if (selTo > end && next > end) {
                right += kBreakMark;
            }
            const QRect selected((left - firstColumn) * width - xShift, y, (right - left) * width,
                                 height);
            // The highlight covers the text drawn before, so the line is drawn again over it,
            // clipped to the selection. Restoring the painter keeps the clip from the lines below.
            painter.fillRect(selected, highlight);
            painter.save();
            painter.setClipRect(selected.intersected(rect));
            painter.setPen(selectedColor);
            draw();
            painter.restore();
        }
    }
    // Drawn last, over text and highlight. It shows only with the focus, which is why the focus
    // events repaint.
    if (hasFocus() && !lineStarts_.empty()) {
        const qsizetype index = lineOf(cursor_);
        if (index >= first && index < last) {
            const std::size_t column = std::min(cursor_, lineEnd(index)) - lineStart(index);
            const int x = (displayColumn(index, column) - firstColumn) * width - xShift;
            const int y = static_cast<int>(index - first) * height;
            painter.fillRect(QRect(x, y, 1, height), textColor);
        }
    }
}

std::size_t LinesView::sameColumn(qsizetype from, qsizetype other) const {
    other = std::clamp<qsizetype>(other, 0, lineCount() - 1);
    const std::size_t begin = lineStart(from);
    // Goes through the display column because tabs and references make equal byte positions stand
    // at different columns. The column is taken from where the cursor is now; none is remembered
    // between moves.
    const int column = displayColumn(from, std::min(cursor_, lineEnd(from)) - begin);
    return lineStart(other) +
           ShownPlaceAtColumn(line(other), utf8File_, checkpoints(other), column).byte;
}

// Only computes the target and leaves cursor_ to moveCursor. The text must have at least one line,
// which keyPressEvent checks before calling.
std::size_t LinesView::cursorAfter(QKeySequence::StandardKey move) {
    const qsizetype index = lineOf(cursor_);
    const std::size_t begin = lineStart(index);
    const std::size_t end = lineEnd(index);
    // One line less than fits, so that a line of the old page stays in sight.
    const int page = std::max(1, viewport()->height() / lineHeight() - 1);
    switch (move) {
        case QKeySequence::MoveToNextChar:
            // A line break is one step, and so is a reference shown as its
            // character.
            if (cursor_ >= end) {
                return index + 1 < lineCount() ? lineStart(index + 1) : end;
            }
            // The walk starts at the cursor, which must therefore stand at the start of a unit.
            // Only the byte where that unit ends is used, so the column is given as 0.
            return begin + ShownWalk(line(index), utf8File_, {cursor_ - begin, 0}).end();
        case QKeySequence::MoveToPreviousChar:
            if (cursor_ <= begin) {
                return index > 0 ? lineEnd(index - 1) : begin;
            }
            // Steps back one byte, then to the start of the unit holding it. Behind a reference
            // that fills bytes 10 to 16, the cursor goes from 17 to 16 and then to 10.
            return unitStart(std::min(cursor_, end) - 1);
        case QKeySequence::MoveToNextLine:
            // From the last line this goes to the end of the text, as moving up from the first
            // goes to its start.
            return index + 1 < lineCount() ? sameColumn(index, index + 1) : bytes().size();
        case QKeySequence::MoveToPreviousLine:
            return index > 0 ? sameColumn(index, index - 1) : 0;
        case QKeySequence::MoveToStartOfLine:
            return begin;
        case QKeySequence::MoveToEndOfLine:
            return end;
        case QKeySequence::MoveToStartOfDocument:
            return 0;
        case QKeySequence::MoveToEndOfDocument:
            return bytes().size();
        case QKeySequence::MoveToNextPage:
            // The view scrolls by the same number of lines as the cursor, so the cursor keeps its
            // row where the scroll range allows.
            verticalScrollBar()->setValue(verticalScrollBar()->value() + page);
            return index + page < lineCount() ? sameColumn(index, index + page) : bytes().size();
        case QKeySequence::MoveToPreviousPage:
            verticalScrollBar()->setValue(verticalScrollBar()->value() - page);
            return index >= page ? sameColumn(index, index - page) : 0;
        default:
            return cursor_;
    }
}

void LinesView::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        return;
    }
    if (event->matches(QKeySequence::Copy)) {
        copy();
        return;
    }
    // Edit keys stop here even without a handler, and are not passed on to the base class.
    if (isEditKey(event)) {
        if (editKeyHandler_) {
            editKeyHandler_(event);
        }
        return;
    }
    // Without lines there is no line start to look up, so the movement keys must not go further.
    if (lineStarts_.empty()) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    // Each movement key, and the same with Shift, which extends the selection.
    struct Move {
        QKeySequence::StandardKey move;
        QKeySequence::StandardKey select;
    };
    static constexpr std::array kMoves = {
        Move{QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar},
        Move{QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar},
        Move{QKeySequence::MoveToNextLine, QKeySequence::SelectNextLine},
        Move{QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine},
        Move{QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine},
        Move{QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine},
        Move{QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument},
        Move{QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument},
        Move{QKeySequence::MoveToNextPage, QKeySequence::SelectNextPage},
        Move{QKeySequence::MoveToPreviousPage, QKeySequence::SelectPreviousPage},
    };
    for (const Move& move : kMoves) {
        const bool extend = event->matches(move.select);
        if (extend || event->matches(move.move)) {
            // The plain movement gives the target in both cases; Shift decides only whether the
            // anchor stays.
            moveCursor(cursorAfter(move.move), extend);
            return;
        }
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void LinesView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // A press without Shift sets the anchor, and the moves that follow with the button held
        // extend from it.
        moveCursor(offsetAt(event->position().toPoint()),
                   (event->modifiers() & Qt::ShiftModifier) != 0);
        return;
    }
    QAbstractScrollArea::mousePressEvent(event);
}

void LinesView::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) {
        moveCursor(offsetAt(event->position().toPoint()), true);
        return;
    }
    QAbstractScrollArea::mouseMoveEvent(event);
}

void LinesView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && !lineStarts_.empty()) {
        const qsizetype index = lineOf(offsetAt(event->position().toPoint()));
        // The anchor is set directly and moveCursor extends from it, so the line is selected
        // without its break.
        anchor_ = lineStart(index);
        moveCursor(lineEnd(index), true);
        return;
    }
    QAbstractScrollArea::mouseDoubleClickEvent(event);
}

bool LinesView::focusNextPrevChild(bool next) {
    // A view that hands edits on takes Tab as typing, as a text editor does;
    // a read-only one lets Tab and Shift+Tab move on.
    if (editKeyHandler_) {
        // Refusing the focus change makes Qt deliver Tab to keyPressEvent, where it reaches the
        // handler as an edit key.
        return false;
    }
    return QAbstractScrollArea::focusNextPrevChild(next);
}

void LinesView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void LinesView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

void LinesView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    QAction* copyAction = menu.addAction(QString::fromUtf8("Kopírovat"), this, &LinesView::copy);
    copyAction->setShortcut(QKeySequence::Copy);
    copyAction->setEnabled(!selectedBytes().empty());
    QAction* all = menu.addAction(QString::fromUtf8("Vybrat vše"), this, &LinesView::selectAll);
    all->setShortcut(QKeySequence::SelectAll);
    // exec returns only when the menu closes, so the menu can live on the stack. Outside the menu,
    // keyPressEvent handles the same two shortcuts.
    menu.exec(event->globalPos());
}

}  // namespace kalupa
