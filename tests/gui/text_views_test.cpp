// The views of large texts: the output view's selection with the keyboard and
// the mouse and the bytes it copies, on the markup of a large table; the large
// input shown by the same kind of view and handed to memoVstup on an edit.
#include <QClipboard>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSet>

#include "app/lines_view.h"
#include "gui_support.h"
#include "platform/text_encoding.h"

namespace {

constexpr int kRows = 60000;

// A table of kRows rows of 4 cells, some with Czech letters.
std::string largeTable() {
    std::string text;
    for (int r = 0; r < kRows; ++r) {
        text +=
            "a" + std::to_string(r) + "\t" + cp("žluť") + "\tc\t" + std::to_string(r % 7) + "\r\n";
    }
    return text;
}

}  // namespace

class TextViewsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<WindowFixture> f;

    kalupa::LinesView* output() const { return f->child<kalupa::LinesView>("memoVystup"); }
    std::string copied() const { return kalupa::fromQString(QApplication::clipboard()->text()); }
    void key(QWidget* target, int key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
    }

private slots:
    void initTestCase() {
        f = std::make_unique<WindowFixture>();
        f->start({QStringLiteral("-n")});
        f->window->resize(696, 499);
        f->showActive();
        f->window->setInputBytes(largeTable());
        f->window->convertToCells();
        f->window->convertToTable();
        QVERIFY(output()->lineCount() > qsizetype{kRows} * 5);
        QVERIFY(output()->isVisible());
        output()->setFocus();
    }
    void cleanupTestCase() { f.reset(); }

    void keyboardSelection() {
        kalupa::LinesView* view = output();
        const std::string& bytes = view->bytes();
        // First lines: from the top, two lines down.
        key(view, Qt::Key_Home, Qt::ControlModifier);
        key(view, Qt::Key_Down, Qt::ShiftModifier);
        key(view, Qt::Key_Down, Qt::ShiftModifier);
        key(view, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(copied(), bytes.substr(0, view->lineStart(2)));

        // Last line: from the end back to its start.
        key(view, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(view->cursorPosition(), bytes.size());
        QVERIFY(view->verticalScrollBar()->value() > 0);
        key(view, Qt::Key_Home, Qt::ShiftModifier);
        key(view, Qt::Key_C, Qt::ControlModifier);
        // The last line with the text's final line break.
        QCOMPARE(copied(), bytes.substr(view->lineStart(view->lineCount() - 1)));
        QVERIFY(copied().ends_with("\r\n"));

        // A page down moves the cursor a page of lines and the view with it.
        key(view, Qt::Key_Home, Qt::ControlModifier);
        const int top = view->verticalScrollBar()->value();
        key(view, Qt::Key_PageDown);
        const qsizetype page = view->lineOf(view->cursorPosition());
        QVERIFY(page > 5);
        QCOMPARE(view->verticalScrollBar()->value(), top + static_cast<int>(page));
        key(view, Qt::Key_PageUp, Qt::ShiftModifier);
        QCOMPARE(view->selectedBytes(), std::string_view(bytes).substr(0, view->lineStart(page)));

        // Across lines in the middle: one character back over a line break.
        const qsizetype middle = view->lineCount() / 2;
        view->select(view->lineStart(middle) + 2, view->lineStart(middle + 1));
        key(view, Qt::Key_Right, Qt::ShiftModifier);
        key(view, Qt::Key_C, Qt::ControlModifier);
        const std::size_t from = view->lineStart(middle) + 2;
        QCOMPARE(copied(), bytes.substr(from, view->lineStart(middle + 1) + 1 - from));
        key(view, Qt::Key_Left);
        QVERIFY(view->selectedBytes().empty());

        // Select all copies the whole markup.
        key(view, Qt::Key_A, Qt::ControlModifier);
        QVERIFY(view->allSelected());
        key(view, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(copied().size(), bytes.size());
    }

    void mouseSelection() {
        kalupa::LinesView* view = output();
        QWidget* area = view->viewport();
        const std::string& bytes = view->bytes();
        const int lineHeight = QFontMetrics(view->font()).height();
        const int charWidth = QFontMetrics(view->font()).horizontalAdvance(QLatin1Char('x'));
        view->verticalScrollBar()->setValue(1000);
        view->horizontalScrollBar()->setValue(0);
        const std::size_t top = view->lineStart(1000);
        // A click at the left of the first line in sight, a Shift+click past
        // the end of the fourth: three lines and the fourth without its break.
        QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(1, lineHeight / 2));
        QCOMPARE(view->cursorPosition(), top);
        QTest::mouseClick(area, Qt::LeftButton, Qt::ShiftModifier,
                          QPoint(area->width() - 2, 3 * lineHeight + lineHeight / 2));
        QCOMPARE(view->selectedBytes(),
                 std::string_view(bytes).substr(
                     top, view->lineStart(1003) + view->line(1003).size() - top));
        // A drag from the third character of one line to the start of the next.
        QTest::mousePress(area, Qt::LeftButton, {}, QPoint(2 * charWidth + 1, lineHeight / 2));
        const int secondLine = lineHeight + lineHeight / 2;  // in whole pixels
        QMouseEvent move(QEvent::MouseMove, QPointF(1, secondLine),
                         area->mapToGlobal(QPointF(1, secondLine)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(area, &move);
        QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(1, lineHeight + lineHeight / 2));
        const std::string_view line = view->line(1000);
        std::size_t third = 0;  // the byte shown at display column 2 (tabs are 4 wide)
        for (int shown = 0; third < line.size() && shown < 2; ++third) {
            shown += line[third] == '\t' ? 4 - shown % 4 : 1;
        }
        QCOMPARE(view->selectedBytes(),
                 std::string_view(bytes).substr(top + third, view->lineStart(1001) - top - third));
    }

    void linesShownAsAUtf8File_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("utf8");
        QTest::addColumn<QString>("shown");
        // The byte a click at each boundary between display columns lands
        // on: the unit it falls in, or the next past the unit's middle.
        QTest::addColumn<QList<int>>("bytes");
        const QByteArray mixed("a&#8594;b&#60;&#8594");
        QTest::newRow("bytes") << mixed << false << QStringLiteral("a&#8594;b&#60;&#8594")
                               << QList<int>{0,  1,  2,  3,  4,  5,  6,  7,  8,  9, 10,
                                             11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
        // Only references to characters Windows-1250 lacks, whole, are one
        // column: "&#60;" is "<" in Windows-1250 and stays, and so does a
        // reference without its semicolon.
        QTest::newRow("utf-8") << mixed << true << QString::fromUtf8("a→b&#60;&#8594")
                               << QList<int>{0,  1,  8,  9,  10, 11, 12, 13,
                                             14, 15, 16, 17, 18, 19, 20};
        QTest::newRow("tabs and an emoji")
            << QByteArray("\t&#128512;\tx") << true << QString::fromUtf8("    \xF0\x9F\x98\x80   x")
            << QList<int>{0, 0, 1, 1, 1, 10, 10, 11, 11, 12};
        QTest::newRow("tab after a reference")
            << QByteArray("&#8594;&#8594;\t|") << true << QString::fromUtf8("→→  |")
            << QList<int>{0, 7, 14, 15, 15, 16};
        // A line too long to expand tabs: every unit one column, and walks
        // start from the places found once for the line.
        QByteArray longLine;
        QString longShown;
        QList<int> longBytes;
        for (int i = 0; i < 3000; ++i) {
            longBytes << static_cast<int>(longLine.size());
            longLine += "&#8594;";
            longShown += QString::fromUtf8("→");
            longBytes << static_cast<int>(longLine.size());
            longLine += i % 3 == 0 ? "\t" : "&";
            longShown += i % 3 == 0 ? QStringLiteral("\t") : QStringLiteral("&");
        }
        QTest::newRow("long line") << longLine << true << longShown << longBytes;
        QList<int> everyByte;
        for (int i = 0; i < longLine.size(); ++i) {
            everyByte << i;
        }
        QTest::newRow("long line of bytes")
            << longLine << false << kalupa::toQString(longLine.toStdString()) << everyByte;
    }
    // What a line shows, and where the cursor lands for a click at each
    // column boundary, scrolled so that it stands near the left.
    void linesShownAsAUtf8File() {
        QFETCH(QByteArray, line);
        QFETCH(bool, utf8);
        QFETCH(QString, shown);
        QFETCH(QList<int>, bytes);
        kalupa::LinesView view;
        view.resize(400, 120);
        view.show();
        view.setBytes(line.toStdString() + "\r\nnext\r\n");
        view.showAsUtf8File(utf8);
        QCOMPARE(view.shownLine(0), shown);
        QCOMPARE(view.shownLine(1), QStringLiteral("next"));
        const int width = QFontMetrics(view.font()).horizontalAdvance(QLatin1Char('x'));
        QScrollBar* scroll = view.horizontalScrollBar();
        for (int column = 0; column < bytes.size(); column += column < 12 ? 1 : 997) {
            scroll->setValue(std::max(0, column - 3) * width);
            const int x = column * width - scroll->value() + 1;
            QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(x, 2));
            QCOMPARE(view.cursorPosition(), static_cast<std::size_t>(bytes.at(column)));
        }
        // Through the line by the arrows: each step to the next unit's start,
        // then to the line's end; the selection copies what a file in that
        // encoding holds.
        view.select(0, 0);
        const QSet<int> starts(bytes.begin(), bytes.end());
        for (int step = 0; step < 50 && view.cursorPosition() < std::size_t(line.size()); ++step) {
            const std::size_t before = view.cursorPosition();
            QTest::keyClick(&view, Qt::Key_Right, Qt::ShiftModifier);
            QVERIFY(view.cursorPosition() > before);
            QVERIFY(view.cursorPosition() == std::size_t(line.size()) ||
                    starts.contains(static_cast<int>(view.cursorPosition())));
        }
        QTest::keyClick(&view, Qt::Key_End, Qt::ShiftModifier);
        QCOMPARE(view.cursorPosition(), std::size_t(line.size()));
        view.copy();
        const std::string file =
            kalupa::EncodeText(line.toStdString(), utf8 ? kalupa::TextEncoding::Utf8
                                                        : kalupa::TextEncoding::Windows1250);
        QCOMPARE(QApplication::clipboard()->text(),
                 utf8 ? QString::fromStdString(file) : kalupa::toQString(file));
    }

    void largeInputIsEditedInTheMemo() {
        auto* memo = f->child<QPlainTextEdit>("memoVstup");
        auto* view = f->child<kalupa::LinesView>("memoVstupVelky");
        f->window->paste();  // shows the input tab
        f->window->setInputBytes(largeTable());
        QVERIFY(!view->isHidden());
        QVERIFY(memo->isHidden());
        QCOMPARE(f->window->inputBytes(), largeTable());
        // The typed character replaces the selected first line's first cell.
        view->setFocus();
        view->select(0, 2);
        typeText(view, QStringLiteral("Z"));
        QVERIFY(!memo->isHidden());
        QVERIFY(view->isHidden());
        const std::string expected = "Z" + largeTable().substr(2);
        QCOMPARE(f->window->inputBytes(), expected);
        f->window->convertToCells();
        QCOMPARE(f->window->document().cells().grid.cell(1, 1), std::string_view("Z"));
        QCOMPARE(f->window->document().cells().grid.cell(2, 1), cp("žluť"));
    }
};

QTEST_MAIN(TextViewsTest)
#include "text_views_test.moc"
