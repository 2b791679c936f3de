// Opening a text file into the input and saving the markup, with the file
// dialogs answered in advance.
#include <QDir>
#include <QFile>
#include <QTabWidget>

#include "gui_support.h"

class FilesTest : public QObject {
    Q_OBJECT
    std::unique_ptr<WindowFixture> f;

    QString page() const { return f->child<QTabWidget>("pcKarty")->currentWidget()->objectName(); }

private slots:
    void init() {
        f = std::make_unique<WindowFixture>();
        f->start({QStringLiteral("-n")});
    }
    void cleanup() { f.reset(); }

    void openNormalisesLineBreaks_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("input");
        QTest::newRow("LF") << QByteArray("a\tb\nc\n") << QByteArray("a\tb\r\nc\r\n");
        QTest::newRow("CR") << QByteArray("a\rb") << QByteArray("a\r\nb");
        QTest::newRow("CR LF") << QByteArray("a\r\n\r\nb") << QByteArray("a\r\n\r\nb");
        QTest::newRow("Windows-1250")
            << QByteArray("\x8A\xED\t\xE8") << QByteArray("\x8A\xED\t\xE8");
    }
    void openNormalisesLineBreaks() {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, input);
        const QString path = f->path(QStringLiteral("a.txt"));
        writeAll(path, file);
        f->child<QTabWidget>("pcKarty")->setCurrentIndex(3);
        kalupa::FileDialog::setNextFileName(path);
        f->window->openTextFile();
        QCOMPARE(QByteArray::fromStdString(f->window->inputBytes()), input);
        // The text just read shows, whatever tab was in front.
        QCOMPARE(page(), QStringLiteral("tsVstupText"));
        QCOMPARE(f->window->windowTitle(), u8("Kalupa (kalupa@example.com) - ") + path);
    }

    void dialogsStartAtHomeThenWhereTheLastFileWas() {
        kalupa::FileDialog::setNextFileName(QString());
        f->window->openTextFile();
        QCOMPARE(kalupa::FileDialog::lastRequest()->initialDir, QDir::homePath());
        QCOMPARE(kalupa::FileDialog::lastRequest()->proposedFile, QString());
        QCOMPARE(kalupa::FileDialog::lastRequest()->title, u8("Otevřít textový soubor"));

        QDir(f->dir.path()).mkdir(QStringLiteral("data"));
        const QString first = f->path(QStringLiteral("data/a.txt"));
        writeAll(first, "x");
        kalupa::FileDialog::setNextFileName(first);
        f->window->openTextFile();
        kalupa::FileDialog::setNextFileName(QString());
        f->window->openTextFile();
        QCOMPARE(kalupa::FileDialog::lastRequest()->initialDir, f->path(QStringLiteral("data")));
        QCOMPARE(kalupa::FileDialog::lastRequest()->proposedFile, first);
        // Each open builds the caption afresh.
        const QString second = f->path(QStringLiteral("b.txt"));
        writeAll(second, "y");
        kalupa::FileDialog::setNextFileName(second);
        f->window->openTextFile();
        QCOMPARE(f->window->windowTitle(), u8("Kalupa (kalupa@example.com) - ") + second);
    }

    void cancelChangesNothing() {
        f->window->setInputBytes("keep");
        kalupa::FileDialog::setNextFileName(QString());
        f->window->openTextFile();
        kalupa::FileDialog::setNextFileName(QString());
        f->window->saveMarkupAs();
        QCOMPARE(f->window->inputBytes(), std::string("keep"));
        QCOMPARE(f->window->windowTitle(), u8("Kalupa (kalupa@example.com)"));
        QVERIFY(f->window->appState().lastTextFile.empty());
        QVERIFY(f->window->appState().lastHtmlFile.empty());
    }

    void openOfAMissingFileShowsTheError() {
        f->window->setInputBytes("keep");
        kalupa::FileDialog::setNextFileName(f->path(QStringLiteral("missing.txt")));
        f->window->openTextFile();
        QCOMPARE(f->messages.size(), 1);
        QVERIFY(f->messages[0].contains(QStringLiteral("missing.txt")));
        QCOMPARE(f->window->inputBytes(), std::string("keep"));
        QCOMPARE(f->window->windowTitle(), u8("Kalupa (kalupa@example.com)"));
        // The remembered name already holds the choice.
        QCOMPARE(kalupa::toQString(f->window->appState().lastTextFile),
                 f->path(QStringLiteral("missing.txt")));
    }

    void saveWritesTheOutputBytes() {
        f->window->setInputBytes(cp("Název\r\nž\r\n"));
        f->window->convertToCells();
        f->window->convertToTable();
        const QString path = f->path(QStringLiteral("t.htm"));
        writeAll(path, "an older and longer file that is replaced");
        kalupa::FileDialog::setNextFileName(path);
        f->answers << true;
        f->window->saveMarkupAs();
        QCOMPARE(readAll(path), QByteArray::fromStdString(f->window->outputBytes()));
        QVERIFY(readAll(path).endsWith("</center>\r\n"));
        QVERIFY(readAll(path).contains("\x9E"));  // "ž" in Windows-1250
        QCOMPARE(kalupa::FileDialog::lastRequest()->filters.size(), 4);
    }

    // A save onto an existing file asks first; "Zpět" brings the dialog back
    // with that file proposed, and the file stays as it was.
    void saveAsksBeforeReplacing_data() {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<QStringList>("chosen");  // the dialog's answers, "" cancel
        QTest::addColumn<int>("questions");
        QTest::addColumn<QString>("written");  // the file that gets the markup, "" none
        QTest::newRow("new file") << false << QList<bool>{} << QStringList{"t.htm"} << 0 << "t.htm";
        QTest::newRow("replace") << true << QList<bool>{true} << QStringList{"t.htm"} << 1
                                 << "t.htm";
        QTest::newRow("back, cancel")
            << true << QList<bool>{false} << QStringList{"t.htm", ""} << 1 << "";
        QTest::newRow("back, another name")
            << true << QList<bool>{false} << QStringList{"t.htm", "u.htm"} << 1 << "u.htm";
    }
    void saveAsksBeforeReplacing() {
        QFETCH(bool, exists);
        QFETCH(QList<bool>, answers);
        QFETCH(QStringList, chosen);
        QFETCH(int, questions);
        QFETCH(QString, written);
        f->window->setInputBytes("a\tb\r\n");
        f->window->convertToCells();
        f->window->convertToTable();
        const QByteArray old = "the page written by hand";
        if (exists) {
            writeAll(f->path(QStringLiteral("t.htm")), old);
        }
        QStringList paths;
        for (const QString& name : chosen) {
            paths << (name.isEmpty() ? QString() : f->path(name));
        }
        kalupa::FileDialog::setNextFileNames(paths);
        f->answers = answers;
        f->window->saveMarkupAs();
        QCOMPARE(f->questions.size(), questions);
        if (questions > 0) {
            QCOMPARE(f->questions[0], u8("Soubor „t.htm“ už existuje.\nChcete ho nahradit?"));
        }
        if (chosen.size() > 1) {
            QCOMPARE(kalupa::FileDialog::lastRequest()->proposedFile, f->path("t.htm"));
        }
        const QByteArray markup = QByteArray::fromStdString(f->window->outputBytes());
        QCOMPARE(readAll(f->path(QStringLiteral("t.htm"))),
                 written == "t.htm" ? markup : (exists ? old : QByteArray()));
        QCOMPARE(QFile::exists(f->path(QStringLiteral("u.htm"))), written == "u.htm");
        if (written == "u.htm") {
            QCOMPARE(readAll(f->path(QStringLiteral("u.htm"))), markup);
        }
        QVERIFY(f->messages.isEmpty());
    }

    void saveOfAnEmptyOutput() {
        const QString path = f->path(QStringLiteral("empty.html"));
        kalupa::FileDialog::setNextFileName(path);
        f->window->saveMarkupAs();
        QVERIFY(QFile::exists(path));
        QCOMPARE(QFile(path).size(), 0);
    }

    void saveIntoAMissingFolderShowsTheError() {
        kalupa::FileDialog::setNextFileName(f->path(QStringLiteral("no/such/t.htm")));
        f->window->saveMarkupAs();
        QCOMPARE(f->messages.size(), 1);
    }
};

QTEST_MAIN(FilesTest)
#include "files_test.moc"
