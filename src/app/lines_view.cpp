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

#include "cells/text_lines.h"
#include "commands/qt_text.h"

namespace kalupa {
namespace {

// Tabs of the markup's indentation are shown as this many blanks.
constexpr int kTabWidth = 4;
// Lines longer than this are drawn from the part in sight only.
constexpr std::size_t kExpandLimit = 8192;

}  // namespace

LinesView::LinesView(QWidget* parent) : QAbstractScrollArea(parent) {
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setAutoFillBackground(true);
    viewport()->setBackgroundRole(QPalette::Base);
    updateScrollBars();
}

void LinesView::setBytes(std::string bytes) {
    bytes_ = std::move(bytes);
    lineStarts_.clear();
    lineEnds_.clear();
    longestLine_ = 0;
    ForEachLine(bytes_, [this](std::size_t begin, std::size_t end) {
        lineStarts_.push_back(begin);
        lineEnds_.push_back(end);
        longestLine_ = std::max(longestLine_, end - begin);
    });
    allSelected_ = false;
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    updateScrollBars();
    viewport()->update();
}

QString LinesView::text() const {
    return toQString(bytes_);
}

std::string_view LinesView::line(qsizetype index) const {
    const auto i = static_cast<std::size_t>(index);
    return std::string_view(bytes_).substr(lineStarts_[i], lineEnds_[i] - lineStarts_[i]);
}

void LinesView::selectAll() {
    allSelected_ = true;
    viewport()->update();
}

void LinesView::clearSelection() {
    allSelected_ = false;
    viewport()->update();
}

void LinesView::copy() {
    if (allSelected_ && !bytes_.empty()) {
        QApplication::clipboard()->setText(text());
    }
}

void LinesView::updateScrollBars() {
    const QFontMetrics fm(font());
    const int lineHeight = std::max(1, fm.height());
    const int charWidth = std::max(1, fm.horizontalAdvance(QLatin1Char('x')));
    const int visibleLines = viewport()->height() / lineHeight;
    verticalScrollBar()->setRange(
        0, static_cast<int>(std::clamp<qsizetype>(lineCount() - visibleLines, 0, 1 << 30)));
    verticalScrollBar()->setPageStep(std::max(1, visibleLines));
    verticalScrollBar()->setSingleStep(1);
    const long long width =
        static_cast<long long>(longestLine_) * kTabWidth * charWidth / 2 + 2 * charWidth;
    const long long maxX = std::clamp<long long>(width - viewport()->width(), 0, 1 << 30);
    horizontalScrollBar()->setRange(0, static_cast<int>(maxX));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setSingleStep(charWidth * 4);
}

void LinesView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void LinesView::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(viewport());
    const QFontMetrics fm(font());
    const int lineHeight = std::max(1, fm.height());
    const int charWidth = std::max(1, fm.horizontalAdvance(QLatin1Char('x')));
    const int firstColumn = horizontalScrollBar()->value() / charWidth;
    const int xShift = horizontalScrollBar()->value() % charWidth;
    const int columns = viewport()->width() / charWidth + 2;
    const qsizetype first = verticalScrollBar()->value();
    const qsizetype last = std::min(lineCount(), first + viewport()->height() / lineHeight + 2);
    if (allSelected_) {
        painter.setPen(palette().color(QPalette::HighlightedText));
    } else {
        painter.setPen(palette().color(QPalette::Text));
    }
    for (qsizetype i = first; i < last; ++i) {
        const int y = static_cast<int>(i - first) * lineHeight;
        std::string_view bytes = line(i);
        std::string shown;
        if (bytes.size() <= kExpandLimit) {
            for (const char c : bytes) {
                if (c == '\t') {
                    shown.append(static_cast<std::size_t>(
                                     kTabWidth - static_cast<int>(shown.size() % kTabWidth)),
                                 ' ');
                } else {
                    shown.push_back(c);
                }
            }
            bytes = shown;
        }
        const std::size_t from = std::min(bytes.size(), static_cast<std::size_t>(firstColumn));
        const std::string_view part = bytes.substr(from, static_cast<std::size_t>(columns));
        const QRect rect(-xShift, y, columns * charWidth, lineHeight);
        if (allSelected_) {
            painter.fillRect(QRect(0, y, viewport()->width(), lineHeight),
                             palette().color(QPalette::Highlight));
        }
        painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         toQString(part));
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
    QAbstractScrollArea::keyPressEvent(event);
}

void LinesView::mousePressEvent(QMouseEvent* event) {
    clearSelection();
    QAbstractScrollArea::mousePressEvent(event);
}

void LinesView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    QAction* copyAction = menu.addAction(QString::fromUtf8("Kopírovat"), this, &LinesView::copy);
    copyAction->setEnabled(allSelected_ && !bytes_.empty());
    menu.addAction(QString::fromUtf8("Vybrat vše"), this, &LinesView::selectAll);
    menu.exec(event->globalPos());
}

}  // namespace kalupa
