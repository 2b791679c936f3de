// Text beyond Windows-1250 at the window's boundaries: the clipboard, typed
// and pasted fields, text files in both encodings with the menu choice that
// is remembered, and file and folder names beyond Windows-1250.
#include <QActionGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTableView>

#include "app/lines_view.h"
#include "boundary_characters.h"
#include "gui_support.h"
#include "params/own_settings.h"

namespace {

using kalupa::test::kBoundaryCharacters;

// The length is passed explicitly because a string_view need not end with a zero byte.
QString unicode(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// Copies the bytes without any conversion, so Windows-1250 text is compared exactly as the program
// holds it.
QByteArray bytes(std::string_view text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// A name with a Cyrillic letter and an emoji, neither of them in Windows-1250.
const QString kWideName = QString::fromUtf8("Ж\xF0\x9F\x98\x80");

}  // namespace

class UnicodeTest : public QObject {
    Q_OBJECT
    std::unique_ptr<WindowFixture> f;

    QByteArray ownSettingsFile() const {
        return readAll(f->path(QString::fromLatin1(kalupa::OwnSettings::kFileName.data())));
    }
    void generate(const std::string& input) {
        f->window->setInputBytes(input);
        f->window->convertToCells();
        f->window->convertToTable();
    }

private slots:
    void init() {
        f = std::make_unique<WindowFixture>();
        f->start();
    }
    void cleanup() { f.reset(); }

    void boundaryCharacters_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("text");
        for (const auto& c : kBoundaryCharacters) {
            QTest::newRow(c.name) << unicode(c.utf8) << bytes(c.text);
        }
    }
    // Every place where the user's Unicode text enters: the same bytes.
    void boundaryCharacters() {
        QFETCH(QString, typed);
        QFETCH(QByteArray, text);
        QCOMPARE(QByteArray::fromStdString(kalupa::fromQString(typed)), text);

        QApplication::clipboard()->setText(typed);
        f->window->paste();
        QCOMPARE(QByteArray::fromStdString(f->window->inputBytes()), text);

        // An attribute text, a filler pasted, a test text.
        f->edit("eTable")->insert(typed);
        f->edit("eJine")->clear();
        f->edit("eJine")->paste();
        f->child<QPlainTextEdit>("memoTestPred")->setPlainText(typed);
        const kalupa::Settings settings = f->window->document().settings();
        QCOMPARE(QByteArray::fromStdString(settings.tableAttributes), text);
        QCOMPARE(QByteArray::fromStdString(settings.fillerText), text);
        QCOMPARE(QByteArray::fromStdString(settings.previewBefore), text);

        // A cell of the grid and of the column table, edited.
        generate("x\r\n");
        auto* cells = f->child<QTableView>("sgBunky");
        QVERIFY(cells->model()->setData(cells->model()->index(0, 0), typed, Qt::EditRole));
        QCOMPARE(bytes(f->window->document().cells().grid.cell(1, 1)), text);
        auto* columns = f->child<QTableView>("sgSloupce");
        QVERIFY(columns->model()->setData(columns->model()->index(0, 1), typed, Qt::EditRole));
        QCOMPARE(bytes(f->window->document().columns().grid.cell(2, 1)), text);
    }

    // The number fields hold no markup: what they accepted before, "?" for a
    // character Windows-1250 lacks.
    void numberFieldsTakeNoReferences() {
        QApplication::clipboard()->setText(u8("→"));
        for (const char* name : {"eVAlignMax", "eMezeraPocet"}) {
            f->edit(name)->clear();
            f->edit(name)->paste();
        }
        const kalupa::Settings settings = f->window->document().settings();
        QCOMPARE(settings.valignMaxLength, std::string("?"));
        QCOMPARE(settings.indentSpaces, std::string("?"));
        generate("a\tb\r\n");
        f->messages.clear();
        f->edit("eSl")->selectAll();
        f->edit("eSl")->paste();
        QCOMPARE(f->window->document().cells().countText(kalupa::CountField::Columns),
                 std::string("?"));
        QVERIFY(!f->messages.isEmpty());
        QVERIFY(!f->messages.join(QString()).contains(QLatin1String("&#")));
    }

    // References survive the generator, upper-case tags and the clipboard.
    void referencesInTheMarkup() {
        f->button("chbTagyVelky")->setChecked(true);
        f->edit("eTable")->setText(u8("title=\"→\""));  // the tag's letter case
        QApplication::clipboard()->setText(u8("→\tЖ\n"));
        f->window->paste();
        f->window->convertToCells();
        f->window->convertToTable();
        f->window->copyMarkup();
        const QString copied = QApplication::clipboard()->text();
        QVERIFY2(copied.contains(u8("<TABLE TITLE=\"&#8594;\">")), qPrintable(copied));
        QVERIFY2(copied.contains(u8("<TH>&#8594;</TH>")), qPrintable(copied));
        QVERIFY2(copied.contains(u8("<TH>&#1046;</TH>")), qPrintable(copied));
    }

    // A character Windows-1250 lacks is the same in the document whether
    // typed or written as its reference: the parameter file keeps the
    // reference, the fields show the character, after a restart too; a
    // reference of another form stays as it was written.
    void charactersShownReferencesKept_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QByteArray>("kept");
        QTest::newRow("character")
            << u8("title=\"→\"") << u8("title=\"→\"") << QByteArray("title=\"&#8594;\"");
        QTest::newRow("its reference")
            << u8("title=\"&#8594;\"") << u8("title=\"→\"") << QByteArray("title=\"&#8594;\"");
        QTest::newRow("hexadecimal reference")
            << u8("&#x2192;") << u8("&#x2192;") << QByteArray("&#x2192;");
        QTest::newRow("reference of a Windows-1250 letter")
            << u8("&#353;") << u8("&#353;") << QByteArray("&#353;");
    }
    void charactersShownReferencesKept() {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QByteArray, kept);
        typeText(f->edit("eTable"), typed);
        QCOMPARE(f->edit("eTable")->text(), typed);  // as typed while typing
        f->child<QPlainTextEdit>("memoTestPred")->setPlainText(u8("<p>Ж</p>"));
        f->close();
        const QList<QByteArray> lines = paramLines(f->paramPath());
        QVERIFY(lines.contains(kept));
        QVERIFY(lines.contains("<p>&#1046;</p>*"));  // a memo line ends with "*"
        f->start();
        QCOMPARE(f->edit("eTable")->text(), shown);
        QCOMPARE(f->window->document().settings().tableAttributes, kept.toStdString());
        QCOMPARE(f->child<QPlainTextEdit>("memoTestPred")->toPlainText(), u8("<p>Ж</p>\n"));
    }

    // The input, the grid and the caption show the characters; the cells
    // and the markup keep the references.
    void charactersInTheInputAndTheGrid() {
        QApplication::clipboard()->setText(u8("→ &#8594;\tЖ\n"));
        f->window->paste();
        QCOMPARE(f->child<QPlainTextEdit>("memoVstup")->toPlainText(), u8("→ →\tЖ\n"));
        f->window->convertToCells();
        QCOMPARE(f->window->document().cellText(1, 1), std::string_view("&#8594; &#8594;"));
        auto* grid = f->child<QTableView>("sgBunky");
        QCOMPARE(grid->model()->index(0, 0).data().toString(), u8("→ →"));
        QCOMPARE(grid->model()->index(0, 1).data(Qt::ToolTipRole).toString(), u8("Ж"));
        // An edit of the cell gives the reference back.
        grid->model()->setData(grid->model()->index(0, 1), u8("Ж!"));
        QCOMPARE(f->window->document().cellText(2, 1), std::string_view("&#1046;!"));
        f->window->convertToTable();
        QVERIFY(f->window->outputBytes().find("<th>&#8594; &#8594;</th>") != std::string::npos);
    }

    void open_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<bool>("utf8Setting");
        const QByteArray czech = "Cena: 12 K\xE8, \x9A\xED\xF8ka\r\n";
        for (const bool setting : {false, true}) {
            const char* tag = setting ? " (UTF-8 chosen)" : " (Windows-1250 chosen)";
            QTest::addRow("UTF-8%s", tag)
                << QByteArray("Cena: 12 Kč, šířka →\n") << czech.chopped(2) + " &#8594;\r\n"
                << setting;
            QTest::addRow("UTF-8 with mark%s", tag) << QByteArray(
                                                           "\xEF\xBB\xBF"
                                                           "Cena: 12 Kč, šířka\n")
                                                    << czech << setting;
            QTest::addRow("mark and ASCII%s", tag)
                << QByteArray("\xEF\xBB\xBFx\ty") << QByteArray("x\ty") << setting;
            QTest::addRow("Windows-1250 Czech%s", tag) << czech << czech << setting;
            QTest::addRow("ASCII%s", tag)
                << QByteArray("a\tb\n") << QByteArray("a\tb\r\n") << setting;
            QTest::addRow("UTF-8 no-break space%s", tag)
                << QByteArray("v\xC2\xA0Praze\n") << QByteArray("v\xA0Praze\r\n") << setting;
            // Not UTF-8 as a whole: every byte as Windows-1250.
            QTest::addRow("invalid UTF-8%s", tag)
                << QByteArray("Kč \xE8") << QByteArray("K\xC4\x8D \xE8") << setting;
        }
    }
    void open() {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, input);
        QFETCH(bool, utf8Setting);
        if (utf8Setting) {
            f->action("mmSouKodovaniUtf8")->trigger();
        }
        const QString path = f->path(QStringLiteral("in.txt"));
        writeAll(path, file);
        kalupa::FileDialog::setNextFileName(path);
        f->window->openTextFile();
        QVERIFY(f->messages.isEmpty());
        QCOMPARE(QByteArray::fromStdString(f->window->inputBytes()), input);
    }

    // A no-break space reaches the cells and the markup as byte 0xA0 whichever
    // way the input came: pasted, typed, opened, or typed into the view of a
    // large input.
    void noBreakSpaceReachesTheMarkup_data() {
        QTest::addColumn<QString>("way");
        for (const char* way : {"paste", "type", "open", "large"}) {
            QTest::newRow(way) << QString::fromLatin1(way);
        }
    }
    void noBreakSpaceReachesTheMarkup() {
        QFETCH(QString, way);
        const QString line = u8("x\tv\u00A0Praze\n");
        const std::string cell = "v\xA0Praze";
        auto* memo = f->child<QPlainTextEdit>("memoVstup");
        if (way == QLatin1String("paste")) {
            QApplication::clipboard()->setText(line);
            f->window->paste();
        } else if (way == QLatin1String("type")) {
            f->window->setInputBytes({});
            memo->setFocus();
            typeText(memo, line);
        } else if (way == QLatin1String("open")) {
            const QString path = f->path(QStringLiteral("nbsp.txt"));
            writeAll(path, line.toUtf8());
            kalupa::FileDialog::setNextFileName(path);
            f->window->openTextFile();
        } else {
            // A key typed into the fast view moves the text into the memo.
            std::string large;
            while (large.size() < (std::size_t{1} << 19)) {
                large += "a\tb\r\n";
            }
            f->window->setInputBytes("x\t" + cell + "\r\n" + large);
            auto* view = f->child<kalupa::LinesView>("memoVstupVelky");
            QVERIFY(!view->isHidden());
            view->select(0, 1);
            typeText(view, QStringLiteral("x"));
            QVERIFY(view->isHidden());
        }
        f->window->convertToCells();
        QCOMPARE(f->window->document().cells().grid.cell(2, 1), std::string_view(cell));
        f->window->convertToTable();
        QVERIFY(f->window->outputBytes().find(">" + cell + "</th>") != std::string::npos);
    }

    void saveInBothEncodings() {
        generate(std::string("N\xE1zev\t&#8594;\r\n"));
        const QByteArray markup = QByteArray::fromStdString(f->window->outputBytes());
        QVERIFY(markup.contains("<th>N\xE1zev</th>"));
        const QString cp1250Path = f->path(QStringLiteral("a.html"));
        kalupa::FileDialog::setNextFileName(cp1250Path);
        f->window->saveMarkupAs();
        QCOMPARE(readAll(cp1250Path), markup);

        f->action("mmSouKodovaniUtf8")->trigger();
        const QString utf8Path = f->path(QStringLiteral("b.html"));
        kalupa::FileDialog::setNextFileName(utf8Path);
        f->window->saveMarkupAs();
        // The reference to a character Windows-1250 lacks becomes the character.
        QByteArray expected = markup;
        expected.replace("N\xE1zev", "Název");
        expected.replace("&#8594;", "→");
        QCOMPARE(readAll(utf8Path), expected);
        QVERIFY(expected.contains("<th>→</th>"));
    }

    // What F8 copies is what Save writes, in either encoding: in UTF-8 the
    // reference of a character Windows-1250 lacks as the character.
    void copyGivesWhatSaveWrites() {
        generate(std::string("N\xE1zev\t&#8594;\r\n&amp;#8594;\t&#128512;\r\n"));
        for (const char* menu : {"mmSouKodovaniWin1250", "mmSouKodovaniUtf8"}) {
            f->action(menu)->trigger();
            const QString path = f->path(QString::fromLatin1(menu) + QStringLiteral(".html"));
            kalupa::FileDialog::setNextFileName(path);
            f->window->saveMarkupAs();
            f->window->copyMarkup();
            const QByteArray saved = readAll(path);
            const QString copied = QApplication::clipboard()->text();
            const QString written = std::string_view(menu).ends_with("Utf8")
                                        ? QString::fromUtf8(saved)
                                        : kalupa::toQString(saved.toStdString());
            QCOMPARE(copied, written);
        }
        const QString copied = QApplication::clipboard()->text();
        QVERIFY2(copied.contains(u8("<th>→</th>")) && copied.contains(u8("😀")) &&
                     copied.contains(u8("&amp;#8594;")),
                 qPrintable(copied));
    }

    void outputViewShowsWhatSaveWrites_data() {
        QTest::addColumn<QByteArray>("menu");
        // The arrow's header cell as the view shows it, and the text that a
        // selection of the arrow alone copies.
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("arrow");
        QTest::newRow("windows-1250") << QByteArray("mmSouKodovaniWin1250")
                                      << QStringLiteral("<th>&#8594;</th>") << QStringLiteral("&");
        QTest::newRow("utf-8") << QByteArray("mmSouKodovaniUtf8") << u8("<th>→</th>") << u8("→");
    }
    // The output view shows what Save writes, line by line as it draws them,
    // and a selection in it copies what it shows, as F8 copies the whole.
    void outputViewShowsWhatSaveWrites() {
        QFETCH(QByteArray, menu);
        QFETCH(QString, cell);
        QFETCH(QString, arrow);
        // Indented by tabs, which the view shows as blanks.
        f->child<QCheckBox>("chbOdskoky")->setChecked(true);
        f->child<QRadioButton>("rbTab")->setChecked(true);
        generate(std::string("N\xE1zev\t&#8594;\t&#60;\r\n&amp;#8594;\t&#128512;\t&#8594\r\n"));
        f->action(menu.constData())->trigger();
        const QString path = f->path(QStringLiteral("out.html"));
        kalupa::FileDialog::setNextFileName(path);
        f->window->saveMarkupAs();
        const QByteArray saved = readAll(path);
        const bool utf8 = menu.endsWith("Utf8");
        const QString written =
            utf8 ? QString::fromUtf8(saved) : kalupa::toQString(saved.toStdString());

        auto* view = f->child<kalupa::LinesView>("memoVystup");
        QCOMPARE(view->text(), written);
        const QStringList lines = written.split(QStringLiteral("\r\n"));
        QVERIFY(view->lineCount() >= 5);
        qsizetype arrowLine = -1;
        for (qsizetype i = 0; i < view->lineCount(); ++i) {
            QString drawn;  // the saved line with its tabs as blanks
            for (const QChar c : lines.at(i)) {
                drawn += c == u'\t' ? QString(4 - drawn.size() % 4, u' ') : QString(c);
            }
            QCOMPARE(view->shownLine(i), drawn);
            if (drawn.contains(cell)) {
                arrowLine = i;
            }
        }
        QVERIFY2(arrowLine >= 0, qPrintable(written));
        // The references W-1250 has ("&#60;"), the escaped one, the one
        // without its semicolon and the emoji's.
        QVERIFY(written.contains(QStringLiteral("<th>&#60;</th>")));
        QVERIFY2(written.contains(QStringLiteral(">&amp;#8594;</td>")), qPrintable(written));
        QVERIFY(written.contains(QStringLiteral(">&#8594</td>")));
        QCOMPARE(written.contains(u8(">😀</td>")), utf8);
        QVERIFY(written.contains(u'\t'));

        // The arrow's line by the keyboard, copied.
        view->setFocus();
        view->select(view->lineStart(arrowLine), view->lineStart(arrowLine));
        QTest::keyClick(view, Qt::Key_End, Qt::ShiftModifier);
        QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), lines.at(arrowLine));
        // One step right from the arrow's start selects it whole, or its "&".
        const std::size_t reference = view->bytes().find("&#8594;", view->lineStart(arrowLine));
        view->select(reference, reference);
        QTest::keyClick(view, Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), arrow);
        // A selection asked to end inside the reference ends before it.
        view->select(reference - 4, reference + 3);
        QCOMPARE(view->cursorPosition(), utf8 ? reference : reference + 3);
        // Back over the arrow: one step.
        view->select(reference + 7, reference + 7);
        QTest::keyClick(view, Qt::Key_Left);
        QCOMPARE(view->cursorPosition(), utf8 ? reference : reference + 6);

        f->window->copyMarkup();
        QCOMPARE(QApplication::clipboard()->text(), written);
        QVERIFY(view->allSelected());

        // After a restart the remembered encoding shows the same.
        f->close();
        f->start();
        generate(std::string("N\xE1zev\t&#8594;\t&#60;\r\n&amp;#8594;\t&#128512;\t&#8594\r\n"));
        QCOMPARE(f->child<kalupa::LinesView>("memoVystup")->text(), written);
    }

    void encodingMenuIsRememberedBesideTheParameterFile() {
        QAction* win1250 = f->action("mmSouKodovaniWin1250");
        QAction* utf8 = f->action("mmSouKodovaniUtf8");
        QVERIFY(win1250->isCheckable() && utf8->isCheckable());
        QVERIFY(win1250->actionGroup() != nullptr && win1250->actionGroup()->isExclusive());
        QCOMPARE(win1250->actionGroup(), utf8->actionGroup());
        QVERIFY(win1250->isChecked() && !utf8->isChecked());
        QCOMPARE(f->window->document().settings().fileEncoding, kalupa::TextEncoding::Windows1250);

        utf8->trigger();
        QVERIFY(!win1250->isChecked() && utf8->isChecked());
        QCOMPARE(f->window->document().settings().fileEncoding, kalupa::TextEncoding::Utf8);
        f->close();
        QVERIFY(ownSettingsFile().contains("fileEncoding=utf-8\r\n") ||
                ownSettingsFile().contains("fileEncoding=utf-8\n"));
        // data_kalupa.dat keeps its lines: nothing about the encoding.
        QVERIFY(!readAll(f->paramPath()).contains("utf-8"));

        f->start();
        QVERIFY(f->action("mmSouKodovaniUtf8")->isChecked());
        QCOMPARE(f->window->document().settings().fileEncoding, kalupa::TextEncoding::Utf8);
        f->action("mmSouKodovaniWin1250")->trigger();
        f->close();
        QVERIFY(ownSettingsFile().contains("fileEncoding=windows-1250"));

        // A damaged value gives the default.
        writeAll(f->path(QString::fromLatin1(kalupa::OwnSettings::kFileName.data())),
                 "fileEncoding=koi8-r\n\x01garbage");
        f->start();
        QVERIFY(f->action("mmSouKodovaniWin1250")->isChecked());
        QCOMPARE(f->window->document().settings().fileEncoding, kalupa::TextEncoding::Windows1250);
    }

    // The two items are the setting's controls: whatever changes the
    // setting, a command or its undo, they show it, and so does the output.
    void encodingMenuFollowsTheDocument() {
        QAction* win1250 = f->action("mmSouKodovaniWin1250");
        QAction* utf8 = f->action("mmSouKodovaniUtf8");
        auto* output = f->child<kalupa::LinesView>("memoVystup");
        const auto shows = [&](bool inUtf8) {
            return utf8->isChecked() == inUtf8 && win1250->isChecked() == !inUtf8 &&
                   output->showsAsUtf8File() == inUtf8 &&
                   (f->window->document().settings().fileEncoding == kalupa::TextEncoding::Utf8) ==
                       inUtf8;
        };
        QVERIFY(shows(false));
        utf8->trigger();
        QVERIFY(shows(true));
        // Triggering the item that is on leaves it on.
        utf8->trigger();
        QVERIFY(shows(true));
        f->action("mmSouVychoziParametry")->trigger();
        QVERIFY(shows(false));
        f->action("mmUprZpet")->trigger();
        QVERIFY(shows(true));
        f->action("mmUprZnovu")->trigger();
        QVERIFY(shows(false));
        f->window->document().setChoice(kalupa::Setting(kalupa::SettingKey::fileEncoding), 1);
        QVERIFY(shows(true));
        QVERIFY(f->messages.isEmpty());
    }

    // A program folder, a parameter file and the opened and saved files named
    // beyond Windows-1250: the names reach the file system as they are.
    void namesBeyondWindows1250() {
        f->close();
        QVERIFY(QDir(f->dir.path()).mkdir(QStringLiteral("program-") + kWideName));
        const QString program = f->path(QStringLiteral("program-") + kWideName);
        const QString paramName = QStringLiteral("parametry-") + kWideName + QStringLiteral(".dat");
        {
            MainWindow first(program + QStringLiteral("/"), {QStringLiteral("-d"), paramName});
            first.findChild<QLineEdit*>(QStringLiteral("eTable"))
                ->setText(QStringLiteral("border=7"));
            first.close();
        }
        const QString paramPath = program + QStringLiteral("/") + paramName;
        QVERIFY2(QFile::exists(paramPath), qPrintable(paramPath));
        f->window = std::make_unique<MainWindow>(program + QStringLiteral("/"),
                                                 QStringList{QStringLiteral("-d"), paramName});
        QCOMPARE(f->edit("eTable")->text(), QStringLiteral("border=7"));
        QCOMPARE(QByteArray::fromStdString(f->window->appState().ParamFilePath()),
                 QFile::encodeName(paramPath));

        const QString textPath = program + QStringLiteral("/tabulka-") + kWideName + ".txt";
        writeAll(textPath, "a\tb\r\n");
        kalupa::FileDialog::setNextFileName(textPath);
        f->window->openTextFile();
        QVERIFY2(f->messages.isEmpty(), qPrintable(f->messages.join('\n')));
        QCOMPARE(f->window->inputBytes(), std::string("a\tb\r\n"));
        QCOMPARE(f->window->windowTitle(), u8("Kalupa (kalupa@example.com) - ") + textPath);
        f->window->convertToCells();
        f->window->convertToTable();

        const QString htmlPath = program + QStringLiteral("/výstup-") + kWideName + ".html";
        kalupa::FileDialog::setNextFileName(htmlPath);
        f->window->saveMarkupAs();
        QVERIFY2(f->messages.isEmpty(), qPrintable(f->messages.join('\n')));
        QCOMPARE(readAll(htmlPath), QByteArray::fromStdString(f->window->outputBytes()));
        // The dialogs start where the files were.
        kalupa::FileDialog::setNextFileName(QString());
        f->window->openTextFile();
        QCOMPARE(kalupa::FileDialog::lastRequest()->initialDir, program);
        QCOMPARE(kalupa::FileDialog::lastRequest()->proposedFile, textPath);

        f->window->openPreview();
        QVERIFY2(f->messages.isEmpty(), qPrintable(f->messages.join('\n')));
        QCOMPARE(f->opened.size(), 1);
        QVERIFY2(readAll(f->opened[0].toLocalFile()).contains("<th>b</th>"),
                 qPrintable(f->opened[0].toLocalFile()));

        // "Načíst parametry" from such a folder.
        kalupa::FileDialog::setNextFileName(paramPath);
        f->window->loadParameterFileFrom();
        QCOMPARE(kalupa::FileDialog::lastRequest()->initialDir, program);
        QCOMPARE(kalupa::FileDialog::lastRequest()->proposedFile, paramPath);
        QVERIFY2(f->messages.isEmpty(), qPrintable(f->messages.join('\n')));
    }
};

QTEST_MAIN(UnicodeTest)
#include "unicode_test.moc"
