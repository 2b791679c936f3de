// Tables from HTML and CSV in the window: the clipboard's HTML beside its text,
// the option that turns it off, HTML pages, CSV and UTF-16 files opened, the
// choice among a page's tables, and a saved page opened again.
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QMimeData>
#include <QTimer>

#include "app/table_choice.h"
#include "app/table_options_dialog.h"
#include "gui_support.h"
#include "html/generator.h"
#include "html/generator_input.h"
#include "import/table_import.h"

namespace {

QByteArray fixture(const char* name) {
    QFile file(QStringLiteral(KALUPA_FIXTURES_DIR "/clipboard/") + QString::fromLatin1(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Offers both flavours, as spreadsheets and browsers do.
void putOnClipboard(const QString& text, const QString& html) {
    auto* mime = new QMimeData;
    mime->setText(text);
    if (!html.isEmpty()) {
        mime->setHtml(html);
    }
    QApplication::clipboard()->setMimeData(mime);
}

// The markup of the page's first table taken straight into a document with
// these settings and the user's header count: what the window's paste, cut
// and conversion must give.
std::string markupOfTable(const QString& html, const kalupa::Settings& settings,
                          const std::string& headerRows = "1") {
    kalupa::Document document;
    document.settings() = settings;
    document.setText(kalupa::Setting(kalupa::SettingKey::headerRows), headerRows);
    std::optional<kalupa::ImportedTable> table =
        ReadFirstHtmlTable(kalupa::fromQString(html), kalupa::HtmlReadingOf(settings));
    if (!table) {
        return {};
    }
    kalupa::TakeTable(document, std::move(*table));
    std::string markup;
    GenerateTable(kalupa::MakeGeneratorInput(document), markup);
    return markup;
}

}  // namespace

class HtmlTablesTest : public QObject {
    Q_OBJECT
    std::unique_ptr<WindowFixture> f;

    const kalupa::Settings& settings() const { return f->window->document().settings(); }
    void setOption(kalupa::SettingKey key, bool on) {
        f->window->document().setFlag(kalupa::Setting(key), on);
    }
    void open(const QString& name, const QByteArray& bytes, bool pick = false) {
        const QString path = f->path(name);
        writeAll(path, bytes);
        kalupa::FileDialog::setNextFileName(path);
        pick ? f->window->openHtmlTable() : f->window->openTextFile();
    }

private slots:
    void init() {
        f = std::make_unique<WindowFixture>();
        f->start({QStringLiteral("-n")});
        f->showActive();
    }
    void cleanup() { f.reset(); }

    // A caption and header rows that came with a table reach no other
    // table: not a Calc paste after it, not a restart; the user's own stay.
    void whatATableBringsStaysWithIt() {
        f->close();
        f->start();
        f->showActive();
        f->edit("eZahlavi")->setText(QStringLiteral("1"));
        const QString page = QStringLiteral(
            "<table><caption>Ceny</caption><thead><tr><th>a</th><th>b</th></tr>"
            "<tr><th>c</th><th>d</th></tr></thead><tbody><tr><td>1</td><td>2</td></tr>"
            "</tbody></table>");
        putOnClipboard(QStringLiteral("x"), page);
        f->action("mmSouProvedVse")->trigger();
        QCOMPARE(f->edit("eZahlavi")->text(), QStringLiteral("2"));
        QVERIFY(f->window->outputBytes().find("<caption>Ceny</caption>") != std::string::npos);
        // Calc's table, without a caption or th: the user's header rows again.
        putOnClipboard(QString::fromUtf8(fixture("libreoffice_calc.txt")),
                       QString::fromUtf8(fixture("libreoffice_calc.html")));
        f->action("mmSouProvedVse")->trigger();
        QCOMPARE(f->edit("eZahlavi")->text(), QStringLiteral("1"));
        QCOMPARE(settings().caption, std::string());
        QVERIFY(f->window->outputBytes().find("<caption>") == std::string::npos);
        // The page's again, then the window closes and opens: nothing of it.
        putOnClipboard(QStringLiteral("x"), page);
        f->action("mmSouProvedVse")->trigger();
        QCOMPARE(settings().caption, std::string("Ceny"));
        f->close();
        const QByteArray own = readAll(f->path(QStringLiteral("kalupa_nastaveni.ini")));
        QVERIFY2(!own.contains("Ceny"), own.constData());
        f->start();
        f->showActive();
        QCOMPARE(settings().caption, std::string());
        QCOMPARE(f->edit("eZahlavi")->text(), QStringLiteral("1"));
        // A caption the user typed is a setting, for every table.
        f->window->document().setText(kalupa::Setting(kalupa::SettingKey::caption), "Moje");
        putOnClipboard(QString::fromUtf8(fixture("libreoffice_calc.txt")),
                       QString::fromUtf8(fixture("libreoffice_calc.html")));
        f->action("mmSouProvedVse")->trigger();
        QVERIFY(f->window->outputBytes().find("<caption>Moje</caption>") != std::string::npos);
    }

    void pasteTakesTheTable_data() {
        QTest::addColumn<QByteArray>("html");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("headerRows");
        QTest::newRow("LibreOffice Calc")
            << fixture("libreoffice_calc.html") << fixture("libreoffice_calc.txt") << "1";
        QTest::newRow("Chromium") << fixture("chromium.html") << fixture("chromium.txt") << "2";
        QTest::newRow("Excel") << fixture("excel.html") << fixture("libreoffice_calc.txt") << "1";
        QTest::newRow("Google Sheets")
            << fixture("google_sheets.html") << fixture("libreoffice_calc.txt") << "1";
        QTest::newRow("Firefox") << fixture("firefox.html") << fixture("chromium.txt") << "2";
    }
    // F12 from a clipboard with both flavours: the markup of the HTML table,
    // its merges turned on, its header rows taken.
    void pasteTakesTheTable() {
        QFETCH(QByteArray, html);
        QFETCH(QByteArray, text);
        QFETCH(QString, headerRows);
        QVERIFY(!html.isEmpty());
        QVERIFY(settings().htmlPaste);
        putOnClipboard(QString::fromUtf8(text), QString::fromUtf8(html));
        f->action("mmSouProvedVse")->trigger();
        QVERIFY2(f->messages.isEmpty(), qPrintable(f->messages.join('\n')));
        QVERIFY(f->child<QCheckBox>("chbSlucovatBunky")->isChecked());
        QVERIFY(settings().rowSpans);
        QCOMPARE(f->edit("eZahlavi")->text(), headerRows);
        const std::string markup = markupOfTable(QString::fromUtf8(html), settings());
        QVERIFY(markup.find("colspan=\"3\"") != std::string::npos);
        QVERIFY(markup.find(cp("12\u00A0500,00")) != std::string::npos);
        QCOMPARE(f->window->outputBytes(), markup);
        // The input shows the table as the text the cells were cut from.
        QVERIFY(f->window->inputBytes().starts_with(cp("Ceník 2024\t~\t~\r\n")));
    }

    void partialSelectionKeepsTheUsersHead_data() {
        QTest::addColumn<QByteArray>("html");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("headerRows");
        // The first row of the input as the cells were cut, and the spans
        // of the markup, in order.
        QTest::addColumn<QString>("firstRow");
        QTest::addColumn<QStringList>("spans");
        const QByteArray calc = fixture("libreoffice_calc_merged_block.html");
        const QByteArray calcText = fixture("libreoffice_calc_merged_block.txt");
        const QByteArray chromium = fixture("chromium_body_rows.html");
        const QByteArray chromiumText = fixture("chromium_body_rows.txt");
        const QString block = u8("Vyprodáno\t~\t12");
        const QString coffee = u8("Káva\t12 €\t&#8594; skladem");
        // The head of one row ends the block there: the rest of it is an
        // empty cell over the same columns.
        QTest::newRow("Calc, 2x2 block, one header row")
            << calc << calcText << "1" << block
            << QStringList{QStringLiteral("<th colspan=\"2\">"), QStringLiteral("colspan=\"2\">")};
        QTest::newRow("Calc, 2x2 block, no header row")
            << calc << calcText << "0" << block
            << QStringList{QStringLiteral("colspan=\"2\" rowspan=\"2\">")};
        QTest::newRow("Chromium, two body rows, one header row")
            << chromium << chromiumText << "1" << coffee << QStringList{};
        QTest::newRow("Chromium, two body rows, no header row")
            << chromium << chromiumText << "0" << coffee
            << QStringList{QStringLiteral("rowspan=\"2\">")};
    }
    // A part of a table copied from Calc or Chromium, pasted with F12: the
    // cells as copied, the header count the user's (neither program marks a
    // head there), and a span cut only where that head ends.
    void partialSelectionKeepsTheUsersHead() {
        QFETCH(QByteArray, html);
        QFETCH(QByteArray, text);
        QFETCH(QString, headerRows);
        QFETCH(QString, firstRow);
        QFETCH(QStringList, spans);
        QVERIFY(!html.isEmpty() && !text.isEmpty());
        f->edit("eZahlavi")->setText(headerRows);
        putOnClipboard(QString::fromUtf8(text), QString::fromUtf8(html));
        f->action("mmSouProvedVse")->trigger();
        QVERIFY2(f->messages.isEmpty(), qPrintable(f->messages.join('\n')));
        QCOMPARE(f->edit("eZahlavi")->text(), headerRows);
        QVERIFY(f->window->inputBytes().starts_with(kalupa::fromQString(firstRow) + "\r\n"));
        const std::string& markup = f->window->outputBytes();
        QCOMPARE(markup, markupOfTable(QString::fromUtf8(html), settings(),
                                       kalupa::fromQString(headerRows)));
        // As many rows in the head as the user said.
        const std::size_t headEnd = markup.find("</thead>");
        const std::string head = headEnd == std::string::npos ? "" : markup.substr(0, headEnd);
        std::size_t headRows = 0;
        for (std::size_t at = head.find("<tr"); at != std::string::npos;
             at = head.find("<tr", at + 1)) {
            ++headRows;
        }
        QCOMPARE(QString::number(headRows), headerRows);
        // Each cell's span attributes, after "<th " for a header cell.
        QStringList found;
        for (std::size_t at = markup.find('<'); at != std::string::npos;
             at = markup.find('<', at + 1)) {
            const std::string tag = markup.substr(at, markup.find('>', at) + 1 - at);
            const std::size_t span = std::min(tag.find("colspan"), tag.find("rowspan"));
            if (span != std::string::npos) {
                found << QString::fromStdString((tag.starts_with("<th") ? "<th " : "") +
                                                tag.substr(span));
            }
        }
        QCOMPARE(found, spans);
        QCOMPARE(f->window->document().storedText(kalupa::Setting(kalupa::SettingKey::headerRows)),
                 kalupa::fromQString(headerRows));
    }

    // Off, or with HTML that holds no table, the plain text as before.
    void plainTextWithoutTheOptionOrATable() {
        const QString text = QString::fromUtf8(fixture("chromium.txt"));
        const QString html = QString::fromUtf8(fixture("chromium.html"));
        const std::string plain = kalupa::MemoBytes(text);
        setOption(kalupa::SettingKey::htmlPaste, false);
        putOnClipboard(text, html);
        f->window->paste();
        QCOMPARE(f->window->inputBytes(), plain);
        QVERIFY(!settings().mergeCells);
        setOption(kalupa::SettingKey::htmlPaste, true);
        putOnClipboard(text, QStringLiteral("<p>Jen text, <b>žádná</b> tabulka.</p>"));
        f->window->paste();
        QCOMPARE(f->window->inputBytes(), plain);
        putOnClipboard(text, {});
        f->window->paste();
        QCOMPARE(f->window->inputBytes(), plain);
    }

    // The options in "Možnosti tabulky": tags kept, a break text of one's own.
    void tableOptionsReadTheCells() {
        QTimer::singleShot(0, this, [] {
            auto* dialog =
                dynamic_cast<kalupa::TableOptionsDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog != nullptr);
            QCheckBox* paste = dialog->findChild<QCheckBox*>("chbVkladatHtml");
            QVERIFY(paste != nullptr && paste->isChecked());
            QCOMPARE(shownCaption(paste->text()), u8("Vkládat tabulku z HTML"));
            dialog->findChild<QCheckBox*>("chbZnackyZHtml")->setChecked(true);
            dialog->findChild<QLineEdit*>("eZalomeniVBunce")->setText(QStringLiteral(" / "));
            dialog->accept();
        });
        f->action("mmSouMoznosti")->trigger();
        putOnClipboard(QStringLiteral("x"), QString::fromUtf8(fixture("chromium.html")));
        f->window->paste();
        const std::string input = f->window->inputBytes();
        QVERIFY2(input.find(cp("Káva / zrnková\t")) != std::string::npos, input.c_str());
        QVERIFY(input.find("<a href=\"https://example.com/cukr\">Cukr</a>") != std::string::npos);
    }

    void open_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("input");
        QTest::newRow("page") << "cenik.html" << fixture("firefox.html")
                              << QByteArray(cp("Ceník 2024\t~\t~\r\n").c_str());
        QTest::newRow("page of Windows-1250 as .htm")
            << "cenik.htm" << QByteArray("<TABLE><TR><TD>\x8A\xED</TD></TR></TABLE>")
            << QByteArray("\x8A\xED\r\n");
        QTest::newRow("markup in a .txt") << "a.txt" << QByteArray("\n  <tr><td>a<td>b\n<tr><td>c")
                                          << QByteArray("a\tb\r\nc\r\n");
        QTest::newRow("text that starts like markup opens as text")
            << "a.txt" << QByteArray("<p>x</p>\n") << QByteArray("<p>x</p>\r\n");
        QTest::newRow("CSV of Excel in Czech")
            << "a.csv" << QByteArray("Zbo\x9E\xED;Cena\r\n\"a;b\";12,5\r\n")
            << QByteArray("Zbo\x9E\xED\tCena\r\na;b\t12,5\r\n");
        QTest::newRow("Excel's Unicode text") << "a.txt"
                                              << QByteArray(
                                                     "\xFF\xFE"
                                                     "a\0\t\0\x0D\x01\r\0\n\0",
                                                     12)
                                              << QByteArray("a\t\xE8\r\n");
    }
    void open() {
        QFETCH(QString, name);
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, input);
        open(name, file);
        QVERIFY2(f->messages.isEmpty(), qPrintable(f->messages.join('\n')));
        const QByteArray shown = QByteArray::fromStdString(f->window->inputBytes());
        QVERIFY2(shown.startsWith(input), shown.constData());
    }

    // Open of a page without a table says so, as the table's Open does, and
    // leaves the input as it was.
    void pageWithoutATableSaysSo() {
        f->window->setInputBytes("old");
        open(QStringLiteral("none.html"), "<p>x</p>\n");
        QCOMPARE(f->messages, QStringList({u8("Soubor nemá žádnou tabulku.")}));
        QCOMPARE(f->window->inputBytes(), std::string("old"));
        f->messages.clear();
    }

    // A NUL byte no cell may hold: a text or CSV file that has one is
    // refused with its line named and the input left as it was; in a page a
    // browser drops it, and so does the reading of the page's table.
    void nulBytesAreRefusedOrDropped_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("message");  // none: opened
        QTest::addColumn<QByteArray>("input");
        const QString line2 = u8("Text obsahuje na řádku 2 znak NUL (bajt 0).");
        QTest::newRow("text") << "a.txt" << QByteArray("a\tb\r\nc\0d\r\n", 10) << line2
                              << QByteArray("before");
        QTest::newRow("text, lines ended by CR")
            << "a.txt" << QByteArray("a\rb\r\0", 5)
            << u8("Text obsahuje na řádku 3 znak NUL (bajt 0).") << QByteArray("before");
        QTest::newRow("CSV") << "a.csv" << QByteArray("a;b\r\n\0c;d\r\n", 11) << line2
                             << QByteArray("before");
        QTest::newRow("UTF-16 without a mark")
            << "a.txt" << QByteArray("a\0\t\0\x0D\x01\r\0\n\0", 10) << QString()
            << QByteArray("a\t\xE8\r\n");
        QTest::newRow("page") << "a.html" << QByteArray("<table><tr><td>a\0b</td></tr></table>", 37)
                              << QString() << QByteArray("ab\r\n");
    }
    void nulBytesAreRefusedOrDropped() {
        QFETCH(QString, name);
        QFETCH(QByteArray, file);
        QFETCH(QString, message);
        QFETCH(QByteArray, input);
        f->window->setInputBytes("before");
        open(name, file);
        QCOMPARE(f->messages, message.isEmpty() ? QStringList{} : QStringList{message});
        QCOMPARE(QByteArray::fromStdString(f->window->inputBytes()), input);
    }
    // Pasted text with a NUL is refused as an opened one is.
    void pastedNulIsRefused() {
        f->window->setInputBytes("before");
        putOnClipboard(QString::fromUtf8("a\tb\nc", 5) + QChar(0) + QStringLiteral("d"), {});
        f->window->paste();
        QCOMPARE(f->messages, QStringList{u8("Text obsahuje na řádku 2 znak NUL (bajt 0).")});
        QCOMPARE(f->window->inputBytes(), std::string("before"));
    }

    void pageWithSeveralTablesOffersAChoice() {
        const QByteArray page =
            "<table><tr><td>first</td></tr></table><p>...</p>"
            "<table><caption>Druh\xE1</caption><tr><td>a</td><td>b</td></tr><tr><td>"
            "<table><tr><td>inner</td></tr></table></td></tr></table>";
        f->window->setInputBytes("old");
        kalupa::TableChoice::setNextChoice(std::nullopt);
        open(QStringLiteral("p.html"), page, true);
        QCOMPARE(f->window->inputBytes(), std::string("old"));
        QCOMPARE(kalupa::TableChoice::lastItems(),
                 QStringList({u8("Tabulka 1, 1 × 1: first"), u8("Tabulka 2, 2 × 2: Druhá"),
                              u8("Tabulka 3 (vnořená), 1 × 1: inner")}));
        kalupa::TableChoice::setNextChoice(1);
        open(QStringLiteral("p.html"), page, true);
        QCOMPARE(f->window->inputBytes(), std::string("a\tb\r\ninner\r\n"));
        QCOMPARE(settings().caption, std::string("Druh\xE1"));
        // A page of one table needs no choice; one of none says so.
        open(QStringLiteral("one.html"), "<table><td>x</table>", true);
        QCOMPARE(f->window->inputBytes(), std::string("x\r\n"));
        QVERIFY(f->messages.isEmpty());
        open(QStringLiteral("none.html"), "<p>x</p>", true);
        QCOMPARE(f->messages, QStringList({u8("Soubor nemá žádnou tabulku.")}));
        QCOMPARE(f->window->inputBytes(), std::string("x\r\n"));
        QCOMPARE(kalupa::FileDialog::lastRequest()->title, u8("Otevřít tabulku z HTML"));
    }

    // Yesterday's page, saved by Kalupa, comes back as its cells, header rows
    // and caption.
    void savedPageOpensAsItsTable() {
        kalupa::Document& document = f->window->document();
        document.setText(kalupa::Setting(kalupa::SettingKey::caption), cp("Ceník"));
        f->window->setInputBytes(
            cp("Zboží\tCena\r\nKáva\t12\u00A0500\r\nČaj\t\r\nCukr\t5 → 6\r\n"));
        f->window->convertToCells();
        f->edit("eZahlavi")->setText(QStringLiteral("2"));
        f->window->convertToTable();
        const std::string markup = f->window->outputBytes();
        const QString page = f->path(QStringLiteral("cenik.html"));
        kalupa::FileDialog::setNextFileName(page);
        f->window->saveMarkupAs();

        f->close();
        f->start({QStringLiteral("-n")});
        kalupa::FileDialog::setNextFileName(page);
        f->window->openTextFile();
        f->window->convertToCells();
        QCOMPARE(f->edit("eZahlavi")->text(), QStringLiteral("2"));
        QCOMPARE(f->window->document().settings().caption, cp("Ceník"));
        QCOMPARE(f->window->document().cellText(2, 2), cp("12\u00A0500"));
        QCOMPARE(f->window->document().cellText(2, 3), std::string_view());
        QCOMPARE(f->window->document().cellText(2, 4), cp("5 &#8594; 6"));
        f->window->convertToTable();
        QCOMPARE(f->window->outputBytes(), markup);
    }
};

QTEST_MAIN(HtmlTablesTest)
#include "html_tables_test.moc"
