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
        QCOMPARE(page(), QStringLiteral("tsTest"));
        QCOMPARE(f->window->windowTitle(), u8("Kalupa (kalupa@example.com) - ") + path);
    }

    void dialogsStartAtHomeThenWhereTheLastFileWas() {
        kalupa::FileDialog::setNextFileName(QString());
        f->window->openTextFile();
        QCOMPARE(kalupa::FileDialog::lastRequest()->initialDir, QDir::homePath());
        QCOMPARE(kalupa::FileDialog::lastRequest()->proposedFile, QString());
        QCOMPARE(kalupa::FileDialog::lastRequest()->title, u8("Otevřít TXT soubor"));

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
        f->window->saveMarkupAs();
        QCOMPARE(readAll(path), QByteArray::fromStdString(f->window->outputBytes()));
        QVERIFY(readAll(path).endsWith("</center>\r\n"));
        QVERIFY(readAll(path).contains("\x9E"));  // "ž" in Windows-1250
        QCOMPARE(kalupa::FileDialog::lastRequest()->filters.size(), 4);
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
