// The browser test page: its exact bytes and the hand-over to the shell.
#include <QFile>
#include <QPlainTextEdit>

#include "gui_support.h"

// Drives the window from raw input to the opened test page and compares the page's bytes.
// generate() runs input, cells and table in that order, a test then triggers the page, and
// openedPage() reads back the file whose URL the fixture recorded in f->opened. Each test gets its
// own fixture, so recorded messages and URLs start afresh.
class TestPageTest : public QObject {
    Q_OBJECT
    std::unique_ptr<WindowFixture> f;

    void generate(const char* input) {
        f->window->setInputBytes(cp(input));
        f->window->meKonDoBunekClick();
        f->window->meKonDoTableClick();
    }
    // Expects exactly one opened local file. None, several or a remote URL give the marker text,
    // so a comparison fails with a readable value instead of indexing an empty list.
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
        f->window->findChild<QAction*>("meTest")->trigger();
        QCOMPARE(f->messages, QStringList{u8("Neprovedli jste \"Konverzi do TABLE\".")});
        QVERIFY(f->opened.isEmpty());
    }

    void pageBytes_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QByteArray>("prefix");
        QTest::addColumn<QByteArray>("suffix");
        QTest::newRow("no texts") << QString() << QString() << QByteArray() << QByteArray();
        // The memo's last line without a line break shares a line with the
        // output's first.
        QTest::newRow("before without line break")
            << u8("<p>Příklad") << QString() << QByteArray("<p>P\xF8\xEDklad") << QByteArray();
        // The memos hold bare "\n" while the page must hold "\r\n": "<html>\n<body>\n" is expected
        // as "<html>\r\n<body>\r\n".
        QTest::newRow("both with lines")
            << QStringLiteral("<html>\n<body>\n") << QStringLiteral("</body>\n</html>")
            << QByteArray("<html>\r\n<body>\r\n") << QByteArray("</body>\r\n</html>");
    }
    void pageBytes() {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QByteArray, prefix);
        QFETCH(QByteArray, suffix);
        generate("Název\tž\r\n");
        f->child<QPlainTextEdit>("memoTestPred")->setPlainText(before);
        f->child<QPlainTextEdit>("memoTestZa")->setPlainText(after);
        f->window->meTestClick();
        QVERIFY(f->messages.isEmpty());
        const QByteArray output = QByteArray::fromStdString(f->window->outputBytes());
        // The expected page is built from the window's own output, so this check keeps an empty
        // output from passing unnoticed.
        QVERIFY(output.startsWith("<center>\r\n"));
        QCOMPARE(openedPage(), prefix + output + suffix);
        QVERIFY(f->opened[0].toLocalFile().endsWith(QStringLiteral("/kalupa.html")));
    }

    void oneLineOutputCountsAsOutput() {
        // Checked before generate() so that the conversion runs with it on.
        f->button("chbVseDoJedneRadky")->setChecked(true);
        generate("a\r\n");
        f->window->meTestClick();
        QCOMPARE(openedPage(),
                 QByteArray("<center><table><thead><tr><th>a</th></tr></thead></table></center>"));
    }

    void secondRunReplacesThePage() {
        generate("first\r\n");
        f->window->meTestClick();
        generate("x\r\n");
        f->window->meTestClick();
        QCOMPARE(f->opened.size(), 2);
        // Two URLs are recorded by now, so openedPage() would return its marker; the second is
        // read directly.
        QVERIFY(readAll(f->opened[1].toLocalFile()).contains("<th>x</th>"));
        QVERIFY(!readAll(f->opened[1].toLocalFile()).contains("first"));
    }
};

QTEST_MAIN(TestPageTest)
#include "test_page_test.moc"
