// The clipboard commands, the generator in the window and the do-all pipeline,
// with the in-process clipboard of the offscreen platform.
#include <QAbstractItemView>
#include <QCheckBox>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTabWidget>

#include "app/lines_view.h"
#include "gui_support.h"
#include "html/generator.h"
#include "html/generator_input.h"
#include "platform/cp1250.h"
#include "platform/text_lines.h"

namespace {

// Worked example 1 of the generator, with the default settings.
const char* const kExampleInput = "Název\tCena\r\nJablko\t12\r\nHruška\t\r\n";
// The expected markup covers three rules at once: the first input line becomes the thead with th
// cells, the empty Cena cell of Hruška is written as &nbsp;, and every line, the last one too,
// ends with CRLF.
const char* const kExampleOutput =
    "<center>\r\n<table>\r\n<thead>\r\n<tr>\r\n<th>Název</th>\r\n<th>Cena</th>\r\n</tr>\r\n"
    "</thead>\r\n<tbody>\r\n<tr>\r\n<td class=rs>Jablko</td>\r\n<td class=rs>12</td>\r\n</tr>\r\n"
    "<tr>\r\n<td class=rt>Hruška</td>\r\n<td class=rt>&nbsp;</td>\r\n</tr>\r\n</tbody>\r\n"
    "</table>\r\n</center>\r\n";

}  // namespace

// Drives a real window through input bytes, cells, markup and clipboard, either by calling the
// window's steps one by one or by a key or menu action. The fixture f collects the messages the
// window would show, so a test can require silence or exactly one message. The clipboard belongs
// to the application and outlives each window; a test that checks for text left alone therefore
// puts its own text there first.
class PipelineTest : public QObject {
    Q_OBJECT
    std::unique_ptr<WindowFixture> f;

    // Gives the object name of the current tab, so the checks name a page and do not depend on the
    // order of the tabs.
    QString page() const { return f->child<QTabWidget>("pcKarty")->currentWidget()->objectName(); }
    QClipboard* clipboard() const { return QApplication::clipboard(); }

private slots:
    // Qt Test runs this before each test function and again before each data row, so no row sees
    // the settings, the output or the messages of another.
    void init() {
        f = std::make_unique<WindowFixture>();
        f->start({QStringLiteral("-n")});
        // QApplication::focusWidget() is null while no window of the application is active, so the
        // focus check in pasteReplacesTheInput needs this.
        f->showActive();
    }
    // Runs also after a failed check, which only returns from the test function, so the window is
    // gone before the next init().
    void cleanup() { f.reset(); }

    void pasteReplacesTheInput() {
        f->window->setInputBytes("old");
        // Starts from a tab other than the input page, which is index 0; otherwise the page check
        // below would hold without any switch.
        f->child<QTabWidget>("pcKarty")->setCurrentIndex(4);
        clipboard()->setText(u8("a\tb\r\nč\td\r\n"));
        f->action("meVlozit")->trigger();
        QCOMPARE(page(), QStringLiteral("tsVstupText"));
        QCOMPARE(f->window->inputBytes(), cp("a\tb\r\nč\td\r\n"));
        QCOMPARE(QApplication::focusWidget(), f->child<QWidget>("memoVstup"));
    }

    void pasteOfCharactersBeyondWindows1250() {
        // The euro sign has a place in Windows-1250, the byte 0x80. U+4E2D has none and becomes a
        // decimal character reference: 0x4E2D is 20013.
        clipboard()->setText(u8("a€b\u4e2d"));
        f->window->paste();
        // The literal is cut in two because b is a hexadecimal digit: written in one piece, the
        // escape \x80 would take it in as well.
        QCOMPARE(f->window->inputBytes(), std::string("a\x80"
                                                      "b&#20013;"));
    }

    void pasteWithoutText() {
        f->window->setInputBytes("old");
        // With no text on the clipboard the paste still counts: it empties the input instead of
        // keeping "old", and shows no message.
        clipboard()->clear();
        f->window->paste();
        QCOMPARE(f->window->inputBytes(), std::string());
        QVERIFY(f->messages.isEmpty());
    }

    void generatorWritesTheExample() {
        f->window->setInputBytes(cp(kExampleInput));
        f->window->convertToCells();
        f->window->convertToTable();
        // The output is held as Windows-1250 bytes, so the expected UTF-8 literal goes through
        // cp() before the comparison.
        QCOMPARE(f->window->outputBytes(), cp(kExampleOutput));
        QCOMPARE(page(), QStringLiteral("tsVystupText"));
    }

    // The output tab's "Markdown": a pipe table aligned by the columns'
    // alignment; merged cells, which Markdown cannot hold, keep the HTML
    // table and say so.
    void markdownChoiceOnTheOutputPage() {
        // A click goes the user's way through the checkbox, and the next check shows that it has
        // reached the document's settings.
        f->child<QCheckBox>("chbMarkdown")->click();
        QVERIFY(f->window->document().settings().markdownOutput);
        // The first heading holds a pipe, which would split the cell in Markdown; the output has
        // to carry it as \|.
        f->window->setInputBytes(cp("Název|kód\tCena\r\nJablko\t12\r\nHruška\t\r\n"));
        f->window->convertToCells();
        // Columns count from 1 here, so 2 is Cena and gives "--:" in the second place of the
        // separator row, while the first column keeps ":--".
        f->window->document().setAlignment(2, kalupa::Align::Right);
        f->window->convertToTable();
        QCOMPARE(f->window->outputBytes(), cp("| Název\\|kód | Cena |\n| :-- | --: |\n"
                                              "| Jablko | 12 |\n| Hruška |  |\n"));
        QCOMPARE(page(), QStringLiteral("tsVystupText"));
        QVERIFY(f->messages.isEmpty());

        f->child<QCheckBox>("chbSlucovatBunky")->click();
        // The "~" in the second row makes "c" span both columns, which shows as colspan="2" in the
        // markup below.
        f->window->setInputBytes("a\tb\r\nc\t~\r\n");
        f->window->convertToCells();
        f->window->convertToTable();
        QVERIFY(f->window->outputBytes().find("colspan=\"2\"") != std::string::npos);
        // The list was empty before this second conversion, so the whole-list comparison proves
        // that the notice comes once and only for the merged table.
        QCOMPARE(f->messages, QStringList{u8("Markdown neumí sloučené buňky: tabulka se zapíše "
                                             "jako HTML.")});
    }

    // A table of many blocks of rows is rendered on several threads, and
    // cut into cells on them: the markup is the one a single run writes,
    // the row styles of groups counted on across the blocks, and the view
    // finds every line of it. So after one cell is edited.
    void aLargeTableGivesTheMarkupOfOneRun() {
        std::string text;
        for (int r = 0; r < 40000; ++r) {
            // The rows differ on purpose: every seventh has an empty second cell, the others hold
            // characters to escape, the third cell is the single byte 0xE8, and every eleventh row
            // ends with a tab that opens a fourth column.
            text += "r" + std::to_string(r) + "\t" + (r % 7 == 0 ? "" : "a&b<c>") + "\t\xE8" +
                    (r % 11 == 0 ? "\t" : "") + "\r\n";
        }
        f->window->setInputBytes(text);
        f->window->document().setText(kalupa::Setting(kalupa::SettingKey::groupSize), "3");
        f->window->document().setFlag(kalupa::Setting(kalupa::SettingKey::escapeMarkup), true);
        f->window->convertToCells();
        // The grid is addressed from 1 and its row count is one more than the 40000 lines. Line r
        // lies in row r + 1, so row 39999 holds r39998.
        QCOMPARE(f->window->document().cells().grid.rowCount(), 40001);
        // Row 11 comes from r = 10, which has only three cells; reading its fourth column gives an
        // empty text.
        QCOMPARE(std::string(f->window->document().cells().grid.cell(4, 11)), std::string());
        QCOMPARE(std::string(f->window->document().cells().grid.cell(1, 39999)),
                 std::string("r39998"));
        // The cells point into the text the input shows: it is held once.
        const std::string& shown = f->child<kalupa::LinesView>("memoVstupVelky")->bytes();
        const char* first = f->window->document().cells().grid.cell(1, 1).data();
        QVERIFY(first >= shown.data() && first < shown.data() + shown.size());
        auto* view = f->child<kalupa::LinesView>("memoVystup");
        int shownAt = 0;
        // The first round checks the markup of the whole table, the second the markup after one
        // edited cell, both against a fresh run.
        for (const bool edited : {false, true}) {
            if (edited) {
                // Looked at where the edit shows, then the cell edited.
                view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum() / 2);
                // Read back after the move, since the scroll bar's own value is what has to be
                // unchanged after the conversion.
                shownAt = view->verticalScrollBar()->value();
                QVERIFY(shownAt > 0);
                // Selected before the edit, so that a view filled anew by the conversion would
                // show by losing its selection.
                view->selectAll();
                auto* grid = f->child<QAbstractItemView>("sgBunky");
                // The model counts from 0, unlike the grid: index (20000, 1) is the second cell of
                // line r = 20000. As 20000 % 7 is 1, that cell held "a&b<c>" until now.
                grid->model()->setData(grid->model()->index(20000, 1), QStringLiteral("x<y"));
            }
            f->window->convertToTable();
            if (edited) {
                // Only the edited rows' markup changed: the view stays there.
                QCOMPARE(view->verticalScrollBar()->value(), shownAt);
                QVERIFY(view->allSelected());
            }
            // The reference is made by calling the generator directly on the same document, into a
            // string of its own, so nothing kept from an earlier conversion can reach it.
            std::string single;
            const kalupa::GeneratorResult result =
                kalupa::GenerateTable(kalupa::MakeGeneratorInput(f->window->document()), single);
            QVERIFY(!result.error);
            QVERIFY(f->window->outputBytes() == single);
            // With escaping on, "x<y" has to appear as x&lt;y, and only in the second round; the
            // unedited cells cannot produce that text.
            QCOMPARE(single.find("x&lt;y") != std::string::npos, edited);
            qsizetype lines = 0;
            kalupa::ForEachLine(single, [&](std::size_t begin, std::size_t end) {
                if (lines % 99991 == 0) {
                    QCOMPARE(view->line(lines),
                             std::string_view(single).substr(begin, end - begin));
                }
                ++lines;
            });
            // The view has to count lines just as ForEachLine cuts them; one line more or less at
            // a seam between blocks would show here.
            QCOMPARE(view->lineCount(), lines);
        }
    }

    // Edits undone and done again, a cell edited once more, the column
    // count lowered and raised, a setting changed: each "Konverze do TABLE"
    // gives the markup a single run writes for the table as it then stands.
    void markupFollowsEditsThroughTheHistory() {
        std::string text;
        for (int r = 0; r < 30000; ++r) {
            text += "r" + std::to_string(r) + "\tb" + std::to_string(r % 9) + "\tc\r\n";
        }
        f->window->setInputBytes(text);
        f->window->convertToCells();
        // A first conversion before any edit, so that each later one starts with markup already
        // present.
        f->window->convertToTable();
        auto* grid = f->child<QAbstractItemView>("sgBunky");
        // Converts in the window, then compares with a direct run of the generator on the document
        // as it stands. A failed QVERIFY2 returns from the lambda alone, so the later steps still
        // run, and the step's text tells which one failed.
        auto expectSingleRun = [&](const char* step) {
            f->window->convertToTable();
            std::string single;
            kalupa::GenerateTable(kalupa::MakeGeneratorInput(f->window->document()), single);
            QVERIFY2(f->window->outputBytes() == single, step);
        };
        grid->model()->setData(grid->model()->index(25000, 0), QStringLiteral("first"));
        expectSingleRun("edited");
        f->window->undo();
        expectSingleRun("undone");
        f->window->redo();
        expectSingleRun("done again");
        // Takes "first" back a second time, then edits another row. The markup has to show
        // "second" and must not bring "first" back.
        f->window->undo();
        grid->model()->setData(grid->model()->index(100, 2), QStringLiteral("second"));
        expectSingleRun("another edit after the undo");
        kalupa::CellTable& cells = f->window->document().cells();
        // The cell just edited lies in the third column, so lowering the count to 2 takes that
        // very edit out of the table, and raising it to 3 tests the way back.
        cells.setCountText(kalupa::CountField::Columns, "2");
        expectSingleRun("fewer columns");
        cells.setCountText(kalupa::CountField::Columns, "3");
        expectSingleRun("the columns again");
        // The setting and the edit fall into one conversion. Model row 29999 is the last of the
        // 30000 rows, the one the changed setting concerns.
        f->window->document().setFlag(kalupa::Setting(kalupa::SettingKey::lastRowStyle), true);
        grid->model()->setData(grid->model()->index(29999, 1), QStringLiteral("last"));
        expectSingleRun("a setting and the last row");
    }

    void writeBacks() {
        f->window->setInputBytes("a\r\nb\r\n");
        f->window->convertToCells();
        // The header count is emptied both in the field and in the document. The conversion has to
        // fall back to 1 and write that value into the field, and the grid has to label its first
        // row as the header.
        f->edit("eZahlavi")->clear();
        f->window->document().cells().setCountText(kalupa::CountField::HeaderRows, "");
        f->button("chbValignTop")->setChecked(true);
        f->button("chbVAlignMax")->setChecked(true);
        f->window->convertToTable();
        QCOMPARE(f->edit("eZahlavi")->text(), QStringLiteral("1"));
        QCOMPARE(f->edit("eVAlignMax")->text(), QStringLiteral("1"));
        QCOMPARE(
            f->child<QAbstractItemView>("sgBunky")->model()->headerData(0, Qt::Vertical).toString(),
            u8("Záhlaví"));
    }

    void generatorErrorKeepsThePage_data() {
        // Each row names a field that gets a wrong value. An error in eSkupina is found before the
        // generator writes anything, so the earlier output stays; one in eZahlavi comes up at the
        // first row, when the output has already been changed.
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("outputKept");
        QTest::newRow("eSkupina before the output") << "eSkupina" << true;
        QTest::newRow("eZahlavi at the first row") << "eZahlavi" << false;
    }
    void generatorErrorKeepsThePage() {
        QFETCH(QString, field);
        QFETCH(bool, outputKept);
        f->window->setInputBytes("a\r\n");
        f->window->convertToCells();
        f->window->convertToTable();
        const std::string before = f->window->outputBytes();
        // A successful conversion moves to the output page, so the test goes back to the input
        // page first to see that a failed one stays there.
        f->child<QTabWidget>("pcKarty")->setCurrentIndex(0);
        QLineEdit* edit = f->window->findChild<QLineEdit*>(field);
        edit->setFocus();
        edit->selectAll();
        QApplication::clipboard()->setText(QStringLiteral("x"));
        // Pasting over the selected text replaces the whole value with "x", which is no number, as
        // a user's edit would.
        edit->paste();
        // Drops anything reported so far, so the count of 1 below belongs to the failing
        // conversion alone.
        f->messages.clear();
        f->window->convertToTable();
        QCOMPARE(f->messages.size(), 1);
        QCOMPARE(page(), QStringLiteral("tsVstupText"));
        QCOMPARE(f->window->outputBytes() == before, outputKept);
    }

    void copyPutsTheWholeOutput() {
        f->window->setInputBytes(cp(kExampleInput));
        f->window->convertToCells();
        f->window->convertToTable();
        // Puts other text on the clipboard first, so the comparison below can pass only if the
        // copy has really replaced it.
        clipboard()->setText(QStringLiteral("before"));
        f->child<QTabWidget>("pcKarty")->setCurrentIndex(0);
        f->action("meKopirovat")->trigger();
        QCOMPARE(clipboard()->text(), u8(kExampleOutput));
        QCOMPARE(page(), QStringLiteral("tsVystupText"));
    }

    // The markup goes on the clipboard as its UTF-8 bytes, written side by
    // side into memory that later copies reuse: a large markup, another one
    // after a paste read the first, a shorter one, and the same one again.
    void copiesOfLargeMarkupGiveItsBytes() {
        // Builds rows of ten cells, each the word and a running number: row 2, column 3 of "ódy"
        // holds "ódy23".
        auto table = [](int rows, const char* word) {
            std::string text;
            for (int r = 0; r < rows; ++r) {
                for (int c = 0; c < 10; ++c) {
                    text += cp(word) + std::to_string(r * 10 + c) + (c < 9 ? "\t" : "\r\n");
                }
            }
            return text;
        };
        // Reads the bytes under the UTF-8 format directly, without the detour through a QString
        // that text() would take.
        auto copied = [this] {
            const QByteArray bytes =
                clipboard()->mimeData()->data(QStringLiteral("text/plain;charset=utf-8"));
            return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        };
        const struct {
            int rows;
            // The words make the UTF-8 text longer than the Windows-1250 one by a changing amount:
            // "Žluť€" has 5 bytes in Windows-1250 but 9 in UTF-8. The sizes go up, then steeply
            // down, then repeat, so bytes left over from a longer copy would show.
            const char* word;
        } steps[] = {{120000, "Žluť€"}, {130000, "kůň „x“"}, {20, "ódy"}, {20, "ódy"}};
        for (const auto& step : steps) {
            f->window->setInputBytes(table(step.rows, step.word));
            f->window->convertToCells();
            f->window->convertToTable();
            f->window->copyMarkup();
            // The expected bytes are converted anew from the output in each step, and copied()
            // takes its own copy of what the clipboard gives.
            QVERIFY(copied() == kalupa::cp1250::toUtf8(f->window->outputBytes()));
        }
        QVERIFY(f->messages.isEmpty());
    }

    // "Kopírovat jako tabulku": the clipboard offers the markup as F8 copies
    // it and, as text/html, the table with each cell's alignment inline, in
    // either file encoding (a character beyond Windows-1250 stays a
    // reference in the HTML, which reads it). No step of the undo history.
    void copyAsTableOffersTextAndHtml_data() {
        QTest::addColumn<bool>("utf8Files");
        QTest::newRow("Windows-1250 files") << false;
        QTest::newRow("UTF-8 files") << true;
    }
    void copyAsTableOffersTextAndHtml() {
        QFETCH(bool, utf8Files);
        f->action(utf8Files ? "mmSouKodovaniUtf8" : "mmSouKodovaniWin1250")->trigger();
        // The reference &#8594; stands for an arrow that Windows-1250 lacks, so it is the cell
        // where the two encodings give different copies.
        f->window->setInputBytes(cp("Název\tCena\r\nŠipka\t&#8594; 12\r\n"));
        f->window->convertToCells();
        f->window->convertToTable();
        f->action("meKopirovat")->trigger();
        // The plain copy is taken first and serves as the pattern for both text formats of the
        // copy as a table.
        const QByteArray plainCopy = clipboard()->mimeData()->data(QStringLiteral("text/plain"));
        QVERIFY(!clipboard()->mimeData()->hasHtml());

        // The count is taken after the conversions, so any step found later could come only from
        // the copying.
        const int steps = f->window->undoHistory()->count();
        f->child<QTabWidget>("pcKarty")->setCurrentIndex(0);
        QTest::keyClick(f->window.get(), Qt::Key_F8, Qt::ShiftModifier);
        // The clipboard owns this object and may replace it on the next copy, so the checks after
        // copyMarkup() ask for it again.
        const QMimeData* offered = clipboard()->mimeData();
        QVERIFY(offered->formats().contains(QStringLiteral("text/plain")));
        QVERIFY(offered->formats().contains(QStringLiteral("text/plain;charset=utf-8")));
        QVERIFY(offered->formats().contains(QStringLiteral("text/html")));
        QCOMPARE(offered->data(QStringLiteral("text/plain")), plainCopy);
        QCOMPARE(offered->data(QStringLiteral("text/plain;charset=utf-8")), plainCopy);
        // With UTF-8 files the plain text holds the arrow itself; with Windows-1250 files it keeps
        // the reference.
        QCOMPARE(plainCopy.contains(u8("→ 12").toUtf8()), utf8Files);
        const QByteArray html = offered->data(QStringLiteral("text/html"));
        // The whole HTML is compared, and it is the same for both data rows: a charset element in
        // front, the reference kept and a style on every cell.
        QCOMPARE(
            html,
            QByteArray("<meta charset=\"utf-8\">"
                       "<center>\r\n<table>\r\n<thead>\r\n<tr>\r\n"
                       "<th style=\"text-align:left\">Název</th>\r\n"
                       "<th style=\"text-align:left\">Cena</th>\r\n</tr>\r\n</thead>\r\n"
                       "<tbody>\r\n<tr>\r\n<td class=rs style=\"text-align:left\">Šipka</td>\r\n"
                       "<td class=rs style=\"text-align:left\">&#8594; 12</td>\r\n</tr>\r\n"
                       "</tbody>\r\n</table>\r\n</center>\r\n"));
        QCOMPARE(page(), QStringLiteral("tsVystupText"));
        QCOMPARE(f->window->undoHistory()->count(), steps);

        // A plain copy after it offers the text alone again.
        f->window->copyMarkup();
        QVERIFY(!clipboard()->mimeData()->hasHtml());
        QCOMPARE(clipboard()->mimeData()->data(QStringLiteral("text/plain")), plainCopy);
        QVERIFY(f->messages.isEmpty());
    }

    // The HTML takes each column's alignment, the text keeps the classes.
    void copyAsTableTakesTheColumnsAlignment() {
        f->window->setInputBytes(cp("a\tb\tc\r\n1\t2\t3\r\n"));
        f->window->convertToCells();
        // One letter for each column: L gives left, S center and P right, as the three checks of
        // the HTML show.
        f->window->document().cells().columnAlignment = "LSP";
        f->window->convertToTable();
        f->window->copyAsTable();
        const QByteArray html = clipboard()->mimeData()->data(QStringLiteral("text/html"));
        QVERIFY(html.contains("<td class=rs style=\"text-align:left\">1</td>"));
        QVERIFY(html.contains("<td class=rsc style=\"text-align:center\">2</td>"));
        QVERIFY(html.contains("<td class=rsr style=\"text-align:right\">3</td>"));
        const QByteArray text = clipboard()->mimeData()->data(QStringLiteral("text/plain"));
        QVERIFY(!text.contains("style="));
        QVERIFY(text.contains("<td class=rsr>3</td>"));
    }

    // With nothing converted the copy leaves the clipboard as it was, yet it still moves to the
    // output page.
    void copyOfAnEmptyOutput() {
        clipboard()->setText(QStringLiteral("kept"));
        f->window->copyMarkup();
        QCOMPARE(clipboard()->text(), QStringLiteral("kept"));
        QCOMPARE(page(), QStringLiteral("tsVystupText"));
    }

    void doAll_data() {
        QTest::addColumn<QString>("clipboardText");
        QTest::addColumn<QString>("markup");
        // Both non-empty rows expect the same markup, so it does not matter whether the
        // clipboard's lines end with CRLF or LF.
        QTest::newRow("example") << u8(kExampleInput) << u8(kExampleOutput);
        QTest::newRow("lines ended by LF")
            << u8("Název\tCena\nJablko\t12\nHruška\t\n") << u8(kExampleOutput);
        // An empty input gives a table without data rows.
        QTest::newRow("empty") << QString()
                               << u8("<center>\r\n<table>\r\n</table>\r\n</center>\r\n");
    }
    void doAll() {
        QFETCH(QString, clipboardText);
        QFETCH(QString, markup);
        clipboard()->setText(clipboardText);
        // One key runs the whole chain: paste, cells, table and copy. The source text and the
        // result share the clipboard, so the comparison also shows that the last step has run.
        QTest::keyClick(f->window.get(), Qt::Key_F12);
        QCOMPARE(clipboard()->text(), markup);
        QCOMPARE(page(), QStringLiteral("tsVystupText"));
        QVERIFY(f->messages.isEmpty());
    }

    // Started with --rich, "Provést vše" copies as a table, as -a --rich does.
    void doAllWithRichCopiesAsATable() {
        // Replaces the fixture from init(), as the option has to be there at the start. The new
        // one is built before the assignment destroys the old one.
        f = std::make_unique<WindowFixture>();
        f->start({QStringLiteral("-n"), QStringLiteral("--rich")});
        f->showActive();
        clipboard()->setText(u8(kExampleInput));
        QTest::keyClick(f->window.get(), Qt::Key_F12);
        QCOMPARE(clipboard()->text(), u8(kExampleOutput));
        const QByteArray html = clipboard()->mimeData()->data(QStringLiteral("text/html"));
        QVERIFY(html.contains("<td class=rs style=\"text-align:left\">Jablko</td>"));
        QVERIFY(f->messages.isEmpty());
    }

    void doAllStopsAtAnError() {
        QLineEdit* edit = f->edit("eMezeraPocet");
        // A count that is no number matters once chbOdskoky is checked, so the error comes up in
        // the conversion to the table, after the cells are made.
        edit->setText(QStringLiteral("x"));
        f->button("chbOdskoky")->setChecked(true);
        clipboard()->setText(QStringLiteral("a\tb"));
        f->window->runAllSteps();
        QCOMPARE(f->messages.size(), 1);
        // The run ends at the failed step: the source text is still on the clipboard, and the page
        // shown is that of the cells instead of the output.
        QCOMPARE(clipboard()->text(), QStringLiteral("a\tb"));
        QCOMPARE(page(), QStringLiteral("tsBunky"));
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so the moc output has to be included below
// it; without that the program would not link.
QTEST_MAIN(PipelineTest)
#include "pipeline_test.moc"
