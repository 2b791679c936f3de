// The browser preview page: its exact bytes and the hand-over to the shell.
#include <QFile>
#include <QPlainTextEdit>

#include "gui_support.h"

// Checks the page written for the browser byte by byte, by reading back the file whose address the
// window hands over. The fixture records the addresses in f->opened instead of starting a browser.
// A test first makes the markup with generate(), may then fill the memos for the text before and
// after the table, and calls openPreview(). The page is expected to be the text before, the markup
// and the text after, with a charset element placed among them when the user's text names none.
class PreviewPageTest : public QObject {
    Q_OBJECT
    std::unique_ptr<WindowFixture> f;

    void generate(const char* input) {
        f->window->setInputBytes(cp(input));
        f->window->convertToCells();
        f->window->convertToTable();
    }
    // Expects exactly one opened address, and a local file. Anything else gives a text that
    // matches no page, so the comparison fails with a readable value instead of reading past the
    // list.
    QByteArray openedPage() const {
        if (f->opened.size() != 1 || !f->opened[0].isLocalFile()) {
            return "(nothing opened)";
        }
        return readAll(f->opened[0].toLocalFile());
    }

private slots:
    void init() {
        f = std::make_unique<WindowFixture>();
        f->start({QStringLiteral("-n")});
    }
    void cleanup() { f.reset(); }

    void emptyOutput() {
        // Nothing has been converted yet, so the action has to explain itself with a message and
        // must not open a page.
        f->window->findChild<QAction*>("meTest")->trigger();
        QCOMPARE(f->messages, QStringList{u8("Neprovedli jste „Konverzi do TABLE“.")});
        QVERIFY(f->opened.isEmpty());
    }

    // The page states its encoding in a first line unless the user's text
    // before the table names a charset; it is written in the chosen encoding.
    void pageBytes_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("utf8");
        QTest::addColumn<QByteArray>("prefix");
        QTest::addColumn<QByteArray>("suffix");
        // The prefix column holds everything expected in front of the markup, this element
        // included, and the suffix column everything after it.
        const QByteArray meta("<meta charset=\"windows-1250\">\r\n");
        QTest::newRow("no texts") << QString() << QString() << false << meta << QByteArray();
        // The memo's last line without a line break shares a line with the
        // output's first.
        QTest::newRow("before without line break")
            << u8("<p>Příklad") << QString() << false << meta + "<p>P\xF8\xEDklad" << QByteArray();
        // The element goes after the html tag, not at the very top. Line feeds from the memos
        // become CRLF, and the last line without a break gets none.
        QTest::newRow("both with lines")
            << QStringLiteral("<html>\n<body>\n") << QStringLiteral("</body>\n</html>") << false
            << "<html>\r\n" + meta + "<body>\r\n"
            << QByteArray("</body>\r\n</html>");
        // The same word as in the row above it shows the encoding: ř and í take two bytes each
        // here, against the single bytes F8 and ED in Windows-1250.
        QTest::newRow("utf-8") << u8("<p>Příklad\n") << QString() << true
                               << QByteArray(
                                      "<meta charset=\"utf-8\">\r\n<p>P\xC5\x99\xC3\xADklad\r\n")
                               << QByteArray();
        QTest::newRow("own charset, any case")
            << QStringLiteral("<META CharSet=\"iso-8859-2\">\n") << QString() << false
            << QByteArray("<META CharSet=\"iso-8859-2\">\r\n") << QByteArray();
        // A charset named inside a content attribute counts too. The text has no line break, so
        // the markup follows on the same line.
        QTest::newRow("own charset in utf-8")
            << QStringLiteral(
                   "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">")
            << QString() << true
            << QByteArray("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">")
            << QByteArray();
        QTest::newRow("after a doctype")
            << QStringLiteral("<!DOCTYPE html>\n<html>\n") << QString() << false
            << QByteArray("<!DOCTYPE html>\r\n<html>\r\n<meta charset=\"windows-1250\">\r\n")
            << QByteArray();
        // The element belongs in the head: after the tags that open it.
        QTest::newRow("in the head")
            << QStringLiteral("<!doctype html>\n<HTML lang=\"cs\">\n<head>\n<title>T</title>\n")
            << QString() << true
            << QByteArray(
                   "<!doctype html>\r\n<HTML lang=\"cs\">\r\n<head>\r\n"
                   "<meta charset=\"utf-8\">\r\n<title>T</title>\r\n")
            << QByteArray();
        // The name <header> only begins like <head>, so the element has to stay in the first line.
        QTest::newRow("a header is no head")
            << QStringLiteral("<header>\n") << QString() << false << meta + "<header>\r\n"
            << QByteArray();
    }
    void pageBytes() {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(bool, utf8);
        QFETCH(QByteArray, prefix);
        QFETCH(QByteArray, suffix);
        if (utf8) {
            f->action("mmSouKodovaniUtf8")->trigger();
        }
        generate("Název\tž\r\n");
        // The memos are filled after the conversion, so their text has to be read when the preview
        // opens.
        f->child<QPlainTextEdit>("memoTestPred")->setPlainText(before);
        f->child<QPlainTextEdit>("memoTestZa")->setPlainText(after);
        f->window->openPreview();
        QVERIFY(f->messages.isEmpty());
        QByteArray output = QByteArray::fromStdString(f->window->outputBytes());
        QVERIFY(output.startsWith("<center>\r\n"));
        if (utf8) {
            // The window's output stays in Windows-1250 even when UTF-8 files are chosen, so the
            // expected part is converted here: ž is one byte there and two in the page.
            output = kalupa::toQString(f->window->outputBytes()).toUtf8();
        }
        QCOMPARE(openedPage(), prefix + output + suffix);
        QVERIFY(f->opened[0].toLocalFile().endsWith(QStringLiteral("/kalupa.html")));
    }

    void oneLineOutputCountsAsOutput() {
        // Here the markup is one line without any line break; it must not be taken for an empty
        // output.
        f->button("chbVseDoJedneRadky")->setChecked(true);
        generate("a\r\n");
        f->window->openPreview();
        QCOMPARE(openedPage(), QByteArray("<meta charset=\"windows-1250\">\r\n"
                                          "<center><table><thead><tr><th>a</th></tr></thead></"
                                          "table></center>"));
    }

    void secondRunReplacesThePage() {
        generate("first\r\n");
        f->window->openPreview();
        generate("x\r\n");
        f->window->openPreview();
        // Both openings are recorded, so openedPage() does not fit here and the second address is
        // read directly. The page has to hold the new table alone, with nothing left of the first.
        QCOMPARE(f->opened.size(), 2);
        QVERIFY(readAll(f->opened[1].toLocalFile()).contains("<th>x</th>"));
        QVERIFY(!readAll(f->opened[1].toLocalFile()).contains("first"));
    }
};

QTEST_MAIN(PreviewPageTest)
#include "preview_page_test.moc"
