#pragma once

#include <QAbstractScrollArea>
#include <cstdint>
#include <string>
#include <vector>

namespace kalupa {

// A read-only view of a Windows-1250 text of any size, one line per CR LF (or
// lone CR or LF), without wrapping. It keeps the bytes as given, so what is
// copied or saved is exactly what was set, and it lays out only the lines in
// sight: a million lines of markup show at once, where a text document would
// lay each of them out first.
class LinesView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit LinesView(QWidget* parent = nullptr);

    void setBytes(std::string bytes);
    const std::string& bytes() const { return bytes_; }
    // The whole text as Unicode.
    QString text() const;

    qsizetype lineCount() const { return static_cast<qsizetype>(lineStarts_.size()); }
    // Line `index` without its line break.
    std::string_view line(qsizetype index) const;

    // The whole text selected (as "select all" does); any click clears it.
    void selectAll();
    void clearSelection();
    bool allSelected() const { return allSelected_; }
    // Puts the selected text on the clipboard; nothing when nothing is selected.
    void copy();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void updateScrollBars();

    std::string bytes_;
    std::vector<std::size_t> lineStarts_;
    std::vector<std::size_t> lineEnds_;
    std::size_t longestLine_ = 0;
    bool allSelected_ = false;
};

}  // namespace kalupa
