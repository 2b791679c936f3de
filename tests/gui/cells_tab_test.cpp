// The Cells tab in the window: the view over the grid, selection and the
// alignment buttons, the count fields, the reversals and the transposition.
#include <QAbstractItemModel>
#include <QAbstractItemModelTester>
#include <QAction>
#include <QTableView>
#include <QUndoStack>

#include "gui_support.h"
#include "platform/error.h"

// Works the Cells tab through clicks, keys, menu actions and direct calls, and compares the table
// view's model, the count fields and the document's cells, which must agree. Each test gets a
// fresh window in init, and most fill the grid with convert first. The helpers take the column
// first and count from 1, as the document does, while the model takes the row first and counts
// from 0. Alignment is one character per column, such as LSP for three columns, and the horizontal
// header shows it as arrows.
class CellsTabTest : public QObject {
    Q_OBJECT
    std::unique_ptr<WindowFixture> f;

    QTableView* view() const { return f->child<QTableView>("sgBunky"); }
    QAbstractItemModel* model() const { return view()->model(); }
    // The cell in grid column `col` and row `row` as the view shows it.
    QString shown(int col, int row) const {
        return model()->index(row - 1, col - 1).data().toString();
    }
    QString arrow(int col) const { return model()->headerData(col - 1, Qt::Horizontal).toString(); }
    QString label(int row) const { return model()->headerData(row - 1, Qt::Vertical).toString(); }
    void clickCell(int col, int row) {
        // visualRect is in viewport coordinates, so the cell is scrolled into view first; a click
        // at a point outside would miss it. The viewport, not the view, takes the mouse events.
        view()->scrollTo(model()->index(row - 1, col - 1));
        const QRect rect = view()->visualRect(model()->index(row - 1, col - 1));
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, rect.center());
    }
    void convert(const char* text) {
        f->window->setInputBytes(text);
        f->window->convertToCells();
    }
    // Sets a count field as an operation does; its change operation may fail.
    void setCount(kalupa::CountField field, const char* text) {
        // The error is swallowed so that a test can go on with a bad text such as "x" left in the
        // field and see what later commands make of it.
        try {
            f->window->document().cells().setCountText(field, text);
        } catch (const kalupa::Error&) {
        }
    }
    QString column(int col) const {
        QStringList out;
        for (int r = 1; r <= model()->rowCount(); ++r) {
            out << shown(col, r);
        }
        return out.join(QLatin1Char(','));
    }

private slots:
    // A new window each time: selection, counts, undo history and messages left by one test would
    // otherwise change the next.
    void init() {
        f = std::make_unique<WindowFixture>();
        f->start({QStringLiteral("-n")});
        f->showActive();
    }
    void cleanup() { f.reset(); }

    void modelContract() {
        // The tester listens to the model's signals and checks its consistency at each change, so
        // the steps below need no comparisons of their own; they fill, empty, refill, transpose
        // and edit the grid.
        QAbstractItemModelTester tester(model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        convert("a\tb\tc\r\nd\r\n");
        convert("");
        convert("x\r\ny\r\nz\r\n");
        f->window->transpose();
        model()->setData(model()->index(0, 0), QStringLiteral("q"));
    }

    void conversionFillsTheView() {
        convert("a\tb\tc\r\nd\r\n");
        // The longest row sets the column count: a, b, c above a lone d gives 2 rows by 3 columns,
        // and the missing cells of row 2 read as empty.
        QCOMPARE(model()->rowCount(), 2);
        QCOMPARE(model()->columnCount(), 3);
        QCOMPARE(f->edit("eRa")->text(), QStringLiteral("2"));
        QCOMPARE(f->edit("eSl")->text(), QStringLiteral("3"));
        QCOMPARE(shown(1, 2), QStringLiteral("d"));
        QCOMPARE(shown(3, 2), QString());
        QCOMPARE(arrow(3), QStringLiteral("<--"));
        QCOMPARE(label(1), u8("Záhlaví"));
        QCOMPARE(label(2), u8("Řádek 1"));
    }

    void editingACellReachesTheGrid() {
        convert("a\tb\r\n");
        model()->setData(model()->index(0, 1), u8("ž"));
        QCOMPARE(std::string(f->window->document().cells().grid.cell(2, 1)), cp("ž"));
    }

    void countEditsByTheUser_data() {
        // The window starts with a 1 by 1 grid; each case changes one count and the other stays 1.
        // Zero is accepted and leaves no rows.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("cols");
        QTest::newRow("rows") << "eRa"
                              << "4" << 4 << 1;
        QTest::newRow("columns") << "eSl"
                                 << "3" << 1 << 3;
        QTest::newRow("no rows") << "eRa"
                                 << "0" << 0 << 1;
    }
    void countEditsByTheUser() {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(int, rows);
        QFETCH(int, cols);
        QLineEdit* edit = f->window->findChild<QLineEdit*>(field);
        edit->setFocus();
        // The typed digits must replace the old count; without the selection they would be
        // inserted beside it.
        edit->selectAll();
        typeText(edit, typed);
        QCOMPARE(model()->rowCount(), rows);
        QCOMPARE(model()->columnCount(), cols);
    }

    void headerCountRelabels() {
        convert("a\r\nb\r\nc\r\nd\r\n");
        QLineEdit* edit = f->edit("eZahlavi");
        edit->setFocus();
        edit->selectAll();
        // With 2 header rows out of 4, the labels run header, header, 1, 2.
        typeText(edit, QStringLiteral("2"));
        QCOMPARE(label(2), u8("Záhlaví"));
        QCOMPARE(label(3), u8("Řádek 1"));
        QCOMPARE(label(4), u8("Řádek 2"));
    }

    void invalidCountShowsTheError() {
        // The bad text stays in the field; the conversion that meets it then stops and raises one
        // message.
        setCount(kalupa::CountField::HeaderRows, "x");
        QCOMPARE(f->edit("eZahlavi")->text(), QStringLiteral("x"));
        convert("a\r\nb\r\n");
        QCOMPARE(f->messages.size(), 1);
        // The conversion stopped before its last steps: the page stays.
        QCOMPARE(
            f->window->findChild<QWidget*>("pcKarty")->findChild<QWidget*>("tsBunky")->isVisible(),
            false);
    }

    void alignmentBeforeAnySelection() {
        convert("a\tb\r\n");
        // Taken after the conversion, which may add a step of its own, so that the comparison
        // below sees only the refused click.
        const int steps = f->window->undoHistory()->count();
        f->button("rbP")->click();
        QCOMPARE(f->messages, QStringList{u8("Nejdřív vyberte sloupec.")});
        // Refused: no button stays down, nothing to undo.
        QVERIFY(!f->button("rbP")->isChecked());
        QVERIFY(!f->button("rbL")->isChecked());
        QCOMPARE(f->window->undoHistory()->count(), steps);
        QCOMPARE(f->window->document().cells().columnAlignment, std::string("LL"));
    }

    void alignmentOfTheSelectedColumn() {
        convert("a\tb\r\n");
        clickCell(2, 1);
        QCOMPARE(f->window->document().cells().selectedColumn, 2);
        QVERIFY(f->button("rbL")->isChecked());
        QCOMPARE(arrow(2), QStringLiteral("<--"));
        f->button("rbP")->click();
        QCOMPARE(f->window->document().cells().columnAlignment, std::string("LP"));
        QCOMPARE(arrow(2), QStringLiteral("-->"));
        QVERIFY(f->messages.isEmpty());
    }

    void numberColumnByItsButton() {
        convert("a\tb\r\n");
        clickCell(2, 1);
        f->button("rbC")->click();
        // The code of a number column is the byte C8, Č in windows-1250. It is still one byte per
        // column, so two columns give a string of two.
        QCOMPARE(f->window->document().cells().columnAlignment, std::string("L\xC8"));
        QCOMPARE(arrow(2), u8("-->Č"));
        // Coming back to the column shows its code on its button.
        clickCell(1, 1);
        QVERIFY(f->button("rbL")->isChecked());
        clickCell(2, 1);
        QVERIFY(f->button("rbC")->isChecked());
    }

    void selectingAColumnShowsItsCode() {
        convert("a\tb\tc\r\n");
        clickCell(2, 1);
        // Columns 2 and 3 get S, making LSS; the later conversion to four columns adds L, making
        // LSSL.
        f->button("rbS")->click();
        clickCell(3, 1);
        f->button("rbS")->click();
        // A new column count keeps the codes, and the arrows show them.
        convert("a\tb\tc\td\r\n");
        QCOMPARE(arrow(2), QStringLiteral("--><--"));
        QCOMPARE(arrow(4), QStringLiteral("<--"));
        clickCell(1, 1);
        QVERIFY(f->button("rbL")->isChecked());
        clickCell(2, 1);
        QVERIFY(f->button("rbS")->isChecked());
        QCOMPARE(arrow(2), QStringLiteral("--><--"));
        clickCell(3, 1);
        QCOMPARE(arrow(3), QStringLiteral("--><--"));
    }

    void clickOnTheCurrentCellIsReported() {
        convert("a\tb\r\n");
        // The click does not change the view's current cell, so a handler that waits only for a
        // change would not be called.
        clickCell(1, 1);  // the current cell at start, not yet reported
        QCOMPARE(f->window->document().cells().selectedColumn, 1);
    }

    void keyboardMovesTheSelection() {
        convert("a\tb\tc\r\n");
        clickCell(1, 1);
        QTest::keyClick(view(), Qt::Key_Right);
        QCOMPARE(f->window->document().cells().selectedColumn, 2);
    }

    void loweringTheColumnCountMovesTheSelection() {
        convert("a\tb\tc\r\n");
        clickCell(3, 1);
        setCount(kalupa::CountField::Columns, "2");
        // Column 3 no longer exists in a grid of two, so the selection falls back to the last
        // column, 2.
        QCOMPARE(f->window->document().cells().selectedColumn, 2);
        f->window->convertToTable();  // views brought up to date by a command
        QCOMPARE(view()->currentIndex().column(), 1);
    }

    void reverseRows() {
        convert("a\r\nb\r\nc\r\n");
        f->action("mmBunRadky")->trigger();
        QCOMPARE(column(1), QStringLiteral("c,b,a"));
        // The header label belongs to the position, not the content: c now stands in the header
        // row. A second reversal gives back the first order.
        QCOMPARE(label(1), u8("Záhlaví"));
        f->action("mmBunRadky")->trigger();
        QCOMPARE(column(1), QStringLiteral("a,b,c"));
    }

    void reverseColumns() {
        convert("1\t2\t3\r\n");
        for (int c = 1; c <= 3; ++c) {
            clickCell(c, 1);
            f->button(c == 1 ? "rbL" : c == 2 ? "rbS" : "rbP")->click();
        }
        f->action("mmBunSloupce")->trigger();
        // The codes travel with their columns: LSP becomes PSL, just as 1, 2, 3 becomes 3, 2, 1.
        QCOMPARE(f->window->document().cells().columnAlignment, std::string("PSL"));
        QCOMPARE(arrow(1), QStringLiteral("-->"));
        QCOMPARE(arrow(3), QStringLiteral("<--"));
        QCOMPARE(shown(1, 1), QStringLiteral("3"));
    }

    void transpose() {
        convert("a\tb\tc\r\nd\te\tf\r\n");
        for (int c = 1; c <= 3; ++c) {
            clickCell(c, 1);
            f->button(c == 1 ? "rbL" : c == 2 ? "rbS" : "rbP")->click();
        }
        f->action("mmBunSikmo")->trigger();
        QCOMPARE(model()->rowCount(), 3);
        QCOMPARE(model()->columnCount(), 2);
        QCOMPARE(f->edit("eRa")->text(), QStringLiteral("3"));
        QCOMPARE(f->edit("eSl")->text(), QStringLiteral("2"));
        QCOMPARE(shown(1, 3), QStringLiteral("c"));
        // Here the codes stay by position instead of following the cells: of LSP the two remaining
        // columns keep LS, and P is dropped.
        QCOMPARE(f->window->document().cells().columnAlignment, std::string("LS"));
        QCOMPARE(arrow(1), QStringLiteral("<--"));
        QCOMPARE(arrow(2), QStringLiteral("--><--"));
        f->action("mmBunSikmo")->trigger();
        QCOMPARE(column(3), QStringLiteral("c,f"));
        // Transposing back restores the cells but not the dropped P; the returning third column
        // gets the default L.
        QCOMPARE(f->window->document().cells().columnAlignment, std::string("LSL"));
    }

    // After every operation that changes the counts, each arrow reads the
    // code that "Konverze do TABLE" will use for its column.
    void arrowsShowTheCodes_data() {
        // Each case starts from three columns coded LSP. Kept columns hold their codes, added ones
        // get L and removed ones lose theirs: typing 5 gives LSPLL, and a cleared count still
        // leaves one column, L.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("codes");
        QTest::newRow("wider conversion") << "convert a\tb\tc\td"
                                          << "LSPL";
        QTest::newRow("narrower conversion") << "convert a\tb"
                                             << "LS";
        QTest::newRow("same counts") << "convert 1\t2\t3"
                                     << "LSP";
        QTest::newRow("transposition") << "transpose"
                                       << "LS";
        QTest::newRow("typed column count") << "type 5"
                                            << "LSPLL";
        QTest::newRow("column count cleared") << "type "
                                              << "L";
    }
    void arrowsShowTheCodes() {
        QFETCH(QString, operation);
        QFETCH(QString, codes);
        convert("a\tb\tc\r\nd\te\tf\r\n");
        for (int c = 1; c <= 3; ++c) {
            clickCell(c, 1);
            f->button(c == 1 ? "rbL" : c == 2 ? "rbS" : "rbP")->click();
        }
        if (operation.startsWith(QStringLiteral("convert "))) {
            f->window->setInputBytes(operation.mid(8).toStdString());
            f->window->convertToCells();
        } else if (operation == QStringLiteral("transpose")) {
            f->action("mmBunSikmo")->trigger();
        } else {
            // Typed over the whole text, in one edit.
            QLineEdit* count = f->edit("eSl");
            count->selectAll();
            // "type " is five characters, so a longer operation has digits after them. With none
            // there is nothing to type over the selection, and Backspace deletes it instead.
            if (operation.size() > 5) {
                QTest::keyClicks(count, operation.mid(5));
            } else {
                QTest::keyClick(count, Qt::Key_Backspace);
            }
        }
        const std::string& alignment = f->window->document().cells().columnAlignment;
        QCOMPARE(QString::fromStdString(alignment), codes);
        // There must be one code for each column. This is checked before the loop because the loop
        // runs to the model's count and uses it to index the code string.
        QCOMPARE(model()->columnCount(), static_cast<int>(alignment.size()));
        for (int c = 1; c <= model()->columnCount(); ++c) {
            const char code = alignment[static_cast<std::size_t>(c - 1)];
            const QString expected = code == 'P'   ? QStringLiteral("-->")
                                     : code == 'S' ? QStringLiteral("--><--")
                                                   : QStringLiteral("<--");
            QCOMPARE(arrow(c), expected);
        }
    }

    void transposeStopsAtAnInvalidCount() {
        convert("a\tb\tc\r\n");
        setCount(kalupa::CountField::GroupSize, "x");
        f->messages.clear();
        f->action("mmBunSikmo")->trigger();
        QCOMPARE(f->messages.size(), 1);
        // The cells are turned before the invalid count stops the operation: one row of three has
        // become three rows.
        QCOMPARE(model()->rowCount(), 3);
    }
};

QTEST_MAIN(CellsTabTest)
#include "cells_tab_test.moc"
