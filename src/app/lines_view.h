#pragma once

#include <QAbstractScrollArea>
#include <QKeySequence>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/shown_columns.h"
#include "platform/line_starts.h"

namespace kalupa {

// A read-only text view of a Windows-1250 text of any size, one line per CR LF
// (or lone CR or LF), without wrapping. It keeps the bytes as given, so what is
// copied or saved is exactly what was set, and it lays out only the lines in
// sight: a million lines show at once, where a text document would lay each
// of them out first. A selection is any range of bytes, made with the mouse
// (drag, Shift+click, double-click for a line) or the keyboard (Shift with the
// arrows, Home, End, Page Up, Page Down, Ctrl+Home, Ctrl+End); Ctrl+C copies
// its text, Ctrl+A selects everything. Shown as a UTF-8 file holds it
// (showAsUtf8File), each reference to a character Windows-1250 lacks is shown
// and copied as the character, one column wide, and the cursor and the
// selection never stand inside one.
class LinesView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit LinesView(QWidget* parent = nullptr);

    void setBytes(std::string bytes);
    // The same for a text others hold too: it is shared, never copied.
    void setBytes(std::shared_ptr<const std::string> bytes);
    const std::string& bytes() const { return *bytes_; }
    const std::shared_ptr<const std::string>& sharedBytes() const { return bytes_; }
    // The text given shared has been changed in place by its owner: its
    // lines are found again, the view stays where it stands, and the cursor
    // and the selection stay within the text.
    void bytesChanged();
    // Whether the text is shown as a file in UTF-8 holds it (see above) or
    // as the bytes are.
    void showAsUtf8File(bool utf8);
    bool showsAsUtf8File() const { return utf8File_; }

    // The whole text as Unicode, as the view shows it and copies it.
    QString text() const;
    // Line `index` as it is drawn, tabs as blanks.
    QString shownLine(qsizetype index) const;

    qsizetype lineCount() const { return static_cast<qsizetype>(lineStarts_.size()); }
    // Line `index` without its line break.
    std::string_view line(qsizetype index) const;
    // The first byte of line `index`.
    std::size_t lineStart(qsizetype index) const {
        return lineStarts_[static_cast<std::size_t>(index)];
    }
    // The line that holds byte `offset` (the last line for the end of the text).
    qsizetype lineOf(std::size_t offset) const;

    // The selection runs from the anchor to the cursor, byte offsets from 0 to
    // the text's size; empty when they are equal.
    void select(std::size_t anchor, std::size_t cursor);
    void selectAll();
    void clearSelection();
    bool allSelected() const;
    std::size_t cursorPosition() const { return cursor_; }
    std::size_t anchorPosition() const { return anchor_; }
    std::string_view selectedBytes() const;
    // The selected text as the view shows it.
    QString selectedText() const;
    // Puts the selected text on the clipboard; nothing when nothing is selected.
    void copy();

    // Called for a key that would change the text (typing, Backspace, Delete,
    // Enter, Tab, Ctrl+V, Ctrl+X, Ctrl+Z); the view itself ignores such keys.
    // Without a handler the view is read-only and Tab moves the focus on.
    void setEditKeyHandler(std::function<void(QKeyEvent*)> handler) {
        editKeyHandler_ = std::move(handler);
    }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void updateScrollBars();
    int lineHeight() const;
    int charWidth() const;
    std::size_t lineEnd(qsizetype index) const;
    // The byte under a point of the viewport.
    std::size_t offsetAt(const QPoint& point) const;
    // Moves the cursor, extending the selection or collapsing it onto the
    // cursor, and scrolls the cursor into sight.
    void moveCursor(std::size_t offset, bool extend);
    // Where a movement key takes the cursor; a page key scrolls the view too.
    std::size_t cursorAfter(QKeySequence::StandardKey move);
    // The offset in line `other` at the display column of the cursor, which
    // stands in line `from`.
    std::size_t sameColumn(qsizetype from, qsizetype other) const;
    void ensureCursorVisible();
    // The display column of byte `column` of line `index`.
    int displayColumn(qsizetype index, std::size_t column) const;
    // Where walks over a long line may start (ShownCheckpoints), found once.
    std::span<const ShownPlace> checkpoints(qsizetype index) const;
    // `offset` moved back to the start of the unit that holds it.
    std::size_t unitStart(std::size_t offset) const;
    // The text shown of line `index` from display column `from` to `to`, in
    // pieces with the column each starts at: the line's own characters, and
    // each character a reference shows apart, so that a glyph from another
    // font keeps its column.
    template <typename Piece>
    void forEachShownPiece(qsizetype index, int from, int to, Piece piece) const;

    std::shared_ptr<const std::string> bytes_;
    LineStarts lineStarts_;
    std::size_t longestLine_ = 0;
    std::size_t shownSize_ = 0;  // the text's size when its lines were found
    std::size_t anchor_ = 0;
    std::size_t cursor_ = 0;
    bool utf8File_ = false;
    mutable std::unordered_map<qsizetype, std::vector<ShownPlace>> checkpoints_;
    std::function<void(QKeyEvent*)> editKeyHandler_;
};

}  // namespace kalupa
