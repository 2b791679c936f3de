// Opening a text file into the input and saving the markup, with the file
// dialogs answered in advance.
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTabWidget>

#include "gui_support.h"

// Drives opening, saving, dropping and reopening files through the real window, with the dialogs
// and questions answered by the test. A name queued in FileDialog is what the next dialog returns,
// an empty one cancels it, and lastRequest() tells what the dialog was asked to show. Answers to
// yes or no questions are put into the fixture before the call, and the questions and messages it
// collected are compared afterwards. Tests that need markup to save set the input, convert it to
// cells and then to the table, in that order. Files are written below the fixture's own folder.
class FilesTest : public QObject {
    Q_OBJECT
    std::unique_ptr<WindowFixture> f;

    // Names the page in front, so a test can tell whether an action brought its result into view.
    QString page() const { return f->child<QTabWidget>("pcKarty")->currentWidget()->objectName(); }

private slots:
    // A new fixture for each test and data row also means that remembered files and collected
    // messages start empty. recentFiles() starts the window again without "-n", because it needs
    // settings that are saved.
    void init() {
        f = std::make_unique<WindowFixture>();
        f->start({QStringLiteral("-n")});
    }
    void cleanup() { f.reset(); }

    void openNormalisesLineBreaks_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("input");
        // The input uses CR LF whatever the file had. Lone LF and lone CR become pairs, an
        // existing pair is not doubled, and no break is added at the end: "a\rb" gives "a\r\nb"
        // and stops there.
        QTest::newRow("LF") << QByteArray("a\tb\nc\n") << QByteArray("a\tb\r\nc\r\n");
        QTest::newRow("CR") << QByteArray("a\rb") << QByteArray("a\r\nb");
        QTest::newRow("CR LF") << QByteArray("a\r\n\r\nb") << QByteArray("a\r\n\r\nb");
        // Bytes above 127 must come through unchanged. Both columns hold the same four bytes, so a
        // conversion to another encoding on the way in would show.
        QTest::newRow("Windows-1250")
            << QByteArray("\x8A\xED\t\xE8") << QByteArray("\x8A\xED\t\xE8");
    }
    void openNormalisesLineBreaks() {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, input);
        const QString path = f->path(QStringLiteral("a.txt"));
        writeAll(path, file);
        // Puts the fourth page, tsTest, in front, so that the later check of the page proves a
        // real switch back to the input.
        f->child<QTabWidget>("pcKarty")->setCurrentIndex(3);
        kalupa::FileDialog::setNextFileName(path);
        f->window->openTextFile();
        QCOMPARE(QByteArray::fromStdString(f->window->inputBytes()), input);
        // The text just read shows, whatever tab was in front.
        QCOMPARE(page(), QStringLiteral("tsVstupText"));
        QCOMPARE(f->window->windowTitle(), u8("Kalupa (kalupa@example.com) - ") + path);
        // The path is added to the window's title alone; message boxes keep the plain caption.
        QCOMPARE(kalupa::MessageBox::applicationTitle(), u8("Kalupa (kalupa@example.com)"));
    }

    void dialogsStartAtHomeThenWhereTheLastFileWas() {
        // Cancelling is enough to see what a dialog was given, because the request is recorded
        // even when no file is chosen.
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
        // The dialog is opened a third time just to read its request: after data/a.txt was opened
        // it must start in "data" and propose that file by its full path.
        kalupa::FileDialog::setNextFileName(QString());
        f->window->openTextFile();
        QCOMPARE(kalupa::FileDialog::lastRequest()->initialDir, f->path(QStringLiteral("data")));
        QCOMPARE(kalupa::FileDialog::lastRequest()->proposedFile, first);
        // Each open builds the caption afresh.
        const QString second = f->path(QStringLiteral("b.txt"));
        writeAll(second, "y");
        kalupa::FileDialog::setNextFileName(second);
        f->window->openTextFile();
        // The caption must name b.txt alone. Adding to the current title instead of the base
        // caption would leave both paths in it.
        QCOMPARE(f->window->windowTitle(), u8("Kalupa (kalupa@example.com) - ") + second);
    }

    // Goes through both dialogs, as each has its own remembered file. Input, title and both names
    // must be as they were before.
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
        // The failure is reported once, and the input and the title still describe what was there
        // before. A failed read must not clear the text first.
        QCOMPARE(f->messages.size(), 1);
        QVERIFY(f->messages[0].contains(QStringLiteral("missing.txt")));
        QCOMPARE(f->window->inputBytes(), std::string("keep"));
        QCOMPARE(f->window->windowTitle(), u8("Kalupa (kalupa@example.com)"));
        // The remembered name already holds the choice.
        QCOMPARE(kalupa::toQString(f->window->appState().lastTextFile),
                 f->path(QStringLiteral("missing.txt")));
    }

    void saveWritesTheOutputBytes() {
        // The letter in the second row matters: it is one byte, 0x9E, in Windows-1250 and two in
        // UTF-8, so finding that byte in the file shows which encoding was written.
        f->window->setInputBytes(cp("Název\r\nž\r\n"));
        f->window->convertToCells();
        f->window->convertToTable();
        const QString path = f->path(QStringLiteral("t.htm"));
        // The old content makes sure that the file is replaced and not written into, which could
        // leave the end of a longer text behind. As the file exists, saving asks first, and the
        // answer has to be queued before the call.
        writeAll(path, "an older and longer file that is replaced");
        kalupa::FileDialog::setNextFileName(path);
        f->answers << true;
        f->window->saveMarkupAs();
        // The file must match the output byte for byte. A file opened in text mode could change
        // the CR LF pairs on Windows.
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
        // The longest path: t.htm exists, the answer is no, the dialog returns and now gives
        // u.htm. That file is new, so there is no second question, and the count stays at 1.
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
            // An empty name must stay empty, since it stands for cancel. Joined to the folder it
            // would become a path.
            paths << (name.isEmpty() ? QString() : f->path(name));
        }
        // The names are used in order, one for each time the dialog opens, so a row that goes back
        // needs two of them.
        kalupa::FileDialog::setNextFileNames(paths);
        f->answers = answers;
        f->window->saveMarkupAs();
        QCOMPARE(f->questions.size(), questions);
        if (questions > 0) {
            QCOMPARE(f->questions[0], u8("Soubor „t.htm“ už existuje.\nChcete ho nahradit?"));
        }
        // Two names mean that the dialog came back, and its last request must propose the file
        // that was refused so the user can edit the name.
        if (chosen.size() > 1) {
            QCOMPARE(kalupa::FileDialog::lastRequest()->proposedFile, f->path("t.htm"));
        }
        const QByteArray markup = QByteArray::fromStdString(f->window->outputBytes());
        // t.htm holds the new markup if it was chosen and confirmed, and otherwise its old text.
        // Comparing the content and not just the existence shows that nothing is written before
        // the answer is known.
        QCOMPARE(readAll(f->path(QStringLiteral("t.htm"))),
                 written == "t.htm" ? markup : (exists ? old : QByteArray()));
        // Checked in each row, so u.htm must also be absent when it was not the file chosen.
        QCOMPARE(QFile::exists(f->path(QStringLiteral("u.htm"))), written == "u.htm");
        if (written == "u.htm") {
            QCOMPARE(readAll(f->path(QStringLiteral("u.htm"))), markup);
        }
        QVERIFY(f->messages.isEmpty());
    }

    // Nothing has been converted, so the output is empty. Saving it is no error and still creates
    // the file, with a length of 0.
    void saveOfAnEmptyOutput() {
        const QString path = f->path(QStringLiteral("empty.html"));
        kalupa::FileDialog::setNextFileName(path);
        f->window->saveMarkupAs();
        QVERIFY(QFile::exists(path));
        QCOMPARE(QFile(path).size(), 0);
    }

    // Neither "no" nor "such" exists, so the file cannot be created. The user has to be told, and
    // once only.
    void saveIntoAMissingFolderShowsTheError() {
        kalupa::FileDialog::setNextFileName(f->path(QStringLiteral("no/such/t.htm")));
        f->window->saveMarkupAs();
        QCOMPARE(f->messages.size(), 1);
    }

    // "Uložit jako (HTML)..." adds the chosen filter's extension to a name
    // typed without one, and asks about the file it will really write.
    void saveAddsTheFiltersExtension_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("path");
        QTest::newRow("htm") << "vcera"
                             << "HTM (*.htm)"
                             << "vcera.htm";
        QTest::newRow("html") << "vcera"
                              << "HTML (*.html)"
                              << "vcera.html";
        QTest::newRow("txt") << "/d/vcera" << u8("Textové soubory (*.txt)") << "/d/vcera.txt";
        QTest::newRow("own extension kept") << "vcera.xhtml"
                                            << "HTM (*.htm)"
                                            << "vcera.xhtml";
        // The pattern "*" names no extension, so there is nothing to add and the name stays as
        // typed.
        QTest::newRow("every file") << "vcera" << u8("Všechny soubory (*)") << "vcera";
        // A final dot counts as no extension and is not doubled: "vcera." becomes "vcera.htm" and
        // not "vcera..htm".
        QTest::newRow("ends in a dot") << "vcera."
                                       << "HTM (*.htm)"
                                       << "vcera.htm";
        // The dot is looked for in the file name alone. Searching the whole path would take
        // ".old/vcera" for an extension and add nothing.
        QTest::newRow("dot in the folder") << "/d.old/vcera"
                                           << "HTM (*.htm)"
                                           << "/d.old/vcera.htm";
        // With more than one pattern in the filter, the first one gives the extension.
        QTest::newRow("two patterns") << "t"
                                      << "Tabulky (*.txt *.csv)"
                                      << "t.txt";
    }
    void saveAddsTheFiltersExtension() {
        QFETCH(QString, typed);
        QFETCH(QString, filter);
        QFETCH(QString, path);
        // The function works on two strings and touches neither the disk nor the window, so the
        // paths in the table need not exist.
        QCOMPARE(kalupa::WithFilterSuffix(typed, filter), path);
    }

    void saveOfANameWithoutExtension() {
        f->window->setInputBytes("a\tb\r\n");
        f->window->convertToCells();
        f->window->convertToTable();
        writeAll(f->path(QStringLiteral("vcera.htm")), "yesterday");
        // The first name leads to the question about vcera.htm; the empty second one cancels the
        // dialog that comes back, so yesterday's file has to survive.
        kalupa::FileDialog::setNextFileNames({f->path(QStringLiteral("vcera")), QString()});
        f->window->saveMarkupAs();
        // The question names the file that would be replaced.
        QCOMPARE(f->questions,
                 QStringList{u8("Soubor „vcera.htm“ už existuje.\nChcete ho nahradit?")});
        QCOMPARE(readAll(f->path(QStringLiteral("vcera.htm"))), QByteArray("yesterday"));
        f->answers = {true};
        kalupa::FileDialog::setNextFileName(f->path(QStringLiteral("vcera")));
        f->window->saveMarkupAs();
        QCOMPARE(readAll(f->path(QStringLiteral("vcera.htm"))),
                 QByteArray::fromStdString(f->window->outputBytes()));
        // The extension must be added before the file is written, so no file without it may be
        // left beside the right one.
        QVERIFY(!QFile::exists(f->path(QStringLiteral("vcera"))));
    }

    // The open dialog shows every file a table opens from at first.
    void openShowsEveryTableFileFirst() {
        kalupa::FileDialog::setNextFileName(QString());
        // Goes through the menu action and not straight to openTextFile(), so the link between the
        // two is tested as well.
        f->action("mmSouOtevrit")->trigger();
        const QStringList filters = kalupa::FileDialog::lastRequest()->filters;
        QCOMPARE(filters.first(), u8("Tabulky (*.txt *.csv *.htm *.html)"));
        QCOMPARE(filters.last(), u8("Všechny soubory (*)"));
        QCOMPARE(f->action("mmSouOtevrit")->text(), u8("&Otevřít..."));
    }

    // A file dropped from a file manager opens as "Otevřít..." opens it;
    // dropped text goes in as text; another file is refused.
    void dropOpensATableFile_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArray>("input");  // the input after the drop
        // The extension is in capitals, so its case must not matter. Semicolons become tabs, which
        // are what the input separates cells with.
        QTest::newRow("csv") << "vcera.CSV" << QByteArray("a;b\r\n1;2\r\n")
                             << QByteArray("a\tb\r\n1\t2\r\n");
        QTest::newRow("html") << "t.html"
                              << QByteArray("<table><tr><td>x</td><td>y</td></tr></table>")
                              << QByteArray("x\ty\r\n");
        QTest::newRow("txt") << "t.txt" << QByteArray("p\tq") << QByteArray("p\tq");
        // Here "kept" is the text that was in the input before the drop. Finding it again
        // afterwards is how a row says that the file was refused.
        QTest::newRow("other file") << "i.png" << QByteArray("\x89PNG") << QByteArray("kept");
    }
    void dropOpensATableFile() {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, input);
        const QString path = f->path(name);
        writeAll(path, content);
        f->window->setInputBytes("kept");
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        // The drag carries the address as text besides the URL, so a handler that looks at the
        // text first would insert the address instead of opening the file.
        data.setText(QUrl::fromLocalFile(path).toString());
        // Onto the input, where a text edit would insert the address.
        QWidget* target = f->child<QPlainTextEdit>("memoVstup")->viewport();
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        // The refusal has to come at the enter event already, since that is where the user sees
        // whether the file may be dropped.
        QCOMPARE(enter.isAccepted(), input != "kept");
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        QCOMPARE(QByteArray::fromStdString(f->window->inputBytes()), input);
        if (input != "kept") {
            QCOMPARE(f->window->windowTitle(), u8("Kalupa (kalupa@example.com) - ") + path);
            // One step: undone, the input is back.
            f->action("mmUprZpet")->trigger();
            QCOMPARE(f->window->inputBytes(), std::string("kept"));
        }
    }

    // The counterpart of the file drop: with no URL in the data, the text edit's own handling must
    // still work and not be lost to the check for files.
    void dropOfTextInsertsIt() {
        f->window->setInputBytes("");
        QMimeData data;
        data.setText(QStringLiteral("dropped"));
        QWidget* target = f->child<QPlainTextEdit>("memoVstup")->viewport();
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        QCOMPARE(f->window->inputBytes(), std::string("dropped"));
    }

    // "Nedávné soubory": opened and saved files, newest first, kept in the
    // own settings file; a missing one is said and removed.
    void recentFiles() {
        // Replaces the window that init() started.
        f->start();  // one that saves its settings
        const QString table = f->path(QStringLiteral("ceny.csv"));
        writeAll(table, "a;b\r\n");
        kalupa::FileDialog::setNextFileName(table);
        f->window->openTextFile();
        f->window->convertToCells();
        f->window->convertToTable();
        // Within this test the name means the path of the saved page and hides the page() helper.
        const QString page = f->path(QStringLiteral("ceny.htm"));
        kalupa::FileDialog::setNextFileName(page);
        f->window->saveMarkupAs();
        auto* menu = f->child<QMenu>("mmSouNedavne");
        QVERIFY(menu->menuAction()->isEnabled());
        QCOMPARE(menu->actions().size(), 2);
        // The file saved last comes first. The ampersand makes the digit the entry's shortcut
        // letter in the menu.
        QCOMPARE(menu->actions()[0]->text(), QStringLiteral("&1 ") + page);
        QCOMPARE(menu->actions()[1]->text(), QStringLiteral("&2 ") + table);

        // The saved page opens as its table.
        f->window->setInputBytes("other");
        // Opening the saved markup gives back the row it was made from, "a" and "b" with a tab
        // between. The file was already in the list and must stay first without being listed
        // twice; the count of 2 after the restart confirms it.
        menu->actions()[0]->trigger();
        QCOMPARE(f->window->inputBytes(), std::string("a\tb\r\n"));
        QCOMPARE(menu->actions()[0]->text(), QStringLiteral("&1 ") + page);

        // Kept in the own settings file across a restart.
        f->close();
        QVERIFY(readAll(f->path(QStringLiteral("kalupa_nastaveni.ini"))).contains("recentFile2="));
        f->start();
        // The restart made a new window, so the menu must be looked up again; the old pointer
        // belongs to the closed one.
        menu = f->child<QMenu>("mmSouNedavne");
        QCOMPARE(menu->actions().size(), 2);
        // Deleted behind the program's back. The list does not notice until the entry is used:
        // then the message names the path in the platform's own form, and the entry leaves both
        // the stored list and the menu.
        QVERIFY(QFile::remove(table));
        menu->actions()[1]->trigger();
        QCOMPARE(f->messages.size(), 1);
        QVERIFY2(f->messages[0].contains(QDir::toNativeSeparators(table)),
                 qPrintable(f->messages[0]));
        // QCOMPARE needs the same type on both sides, hence std::size_t here, while Qt's own lists
        // compare with a plain number.
        QCOMPARE(f->window->recentFiles().paths().size(), std::size_t{1});
        QCOMPARE(menu->actions().size(), 1);
    }
};

// Supplies main() with the QApplication that widgets need. The .moc file has to be included after
// it because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(FilesTest)
#include "files_test.moc"
