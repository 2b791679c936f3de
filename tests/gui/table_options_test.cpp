// The table options in the window: the "Možnosti tabulky" dialog, the
// conversions that follow them, and the own settings file that keeps them.
#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTimer>

#include "app/table_options_dialog.h"
#include "gui_support.h"

namespace {

// A table as LibreOffice Calc copies it: the second row's second cell holds a
// line break and doubled quotes.
const char* const kCalcTable = "Nápoj\tPopis\nČaj\t\"řádek 1\nřádek 2 \"\"x\"\"\"\n";

// What the dialog is set to when it shows, and whether it is accepted.
struct DialogAnswer {
    bool spreadsheet = false;
    QString cellBreak = QStringLiteral("<br>");
    bool escape = false;
    QString caption{};
    bool accept = true;
    bool htmlPaste = true;
};

}  // namespace

class TableOptionsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<WindowFixture> f;

    // Opens the dialog from the menu and answers it; returns its tooltips.
    QStringList answerDialog(const DialogAnswer& answer) {
        QStringList tips;
        bool seen = false;
        QTimer::singleShot(0, this, [&] {
            auto* dialog =
                dynamic_cast<kalupa::TableOptionsDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) {
                return;
            }
            seen = true;
            auto* spreadsheet = dialog->findChild<QCheckBox*>("chbBunkyTabulkovehoProcesoru");
            auto* cellBreak = dialog->findChild<QLineEdit*>("eZalomeniVBunce");
            auto* escape = dialog->findChild<QCheckBox*>("chbEntity");
            auto* caption = dialog->findChild<QLineEdit*>("eTitulek");
            for (QWidget* w :
                 std::initializer_list<QWidget*>{spreadsheet, cellBreak, escape, caption}) {
                tips << w->toolTip();
            }
            spreadsheet->setChecked(answer.spreadsheet);
            dialog->findChild<QCheckBox*>("chbVkladatHtml")->setChecked(answer.htmlPaste);
            tips << (cellBreak->isEnabled() ? QStringLiteral("break enabled")
                                            : QStringLiteral("break disabled"));
            cellBreak->setText(answer.cellBreak);
            escape->setChecked(answer.escape);
            caption->setText(answer.caption);
            answer.accept ? dialog->accept() : dialog->reject();
        });
        f->action("mmSouMoznosti")->trigger();
        if (!seen) {
            QTest::qFail("the dialog did not show", __FILE__, __LINE__);
        }
        return tips;
    }

    void pasteAndDoAll(const char* table) {
        QApplication::clipboard()->setText(u8(table));
        f->action("mmSouProvedVse")->trigger();
    }

private slots:
    void init() {
        f = std::make_unique<WindowFixture>();
        f->start({QStringLiteral("-n")});
        f->showActive();
    }
    void cleanup() { f.reset(); }

    // The options stand in three groups, each control reached by an Alt
    // letter of its own: Alt and the letter checks a box or enters a field.
    void groupsWithAccessKeys() {
        kalupa::TableOptionsDialog dialog(f->window->document(), f->window.get());
        const auto groupOf = [&](const char* control) {
            QWidget* widget = dialog.findChild<QWidget*>(QString::fromLatin1(control));
            while (widget != nullptr && qobject_cast<QGroupBox*>(widget) == nullptr) {
                widget = widget->parentWidget();
            }
            return widget == nullptr ? QString() : static_cast<QGroupBox*>(widget)->title();
        };
        QCOMPARE(groupOf("chbBunkyTabulkovehoProcesoru"), u8("Čtení tabulek"));
        QCOMPARE(groupOf("chbVkladatHtml"), u8("Čtení tabulek"));
        QCOMPARE(groupOf("eTitulek"), u8("Značky tabulky"));
        QCOMPARE(groupOf("chbEntity"), u8("Značky tabulky"));
        QCOMPARE(groupOf("chbPristupnaZahlavi"), u8("Přístupnost"));
        QCOMPARE(groupOf("eIdPredpona"), u8("Přístupnost"));
        QSet<QKeySequence> seen;
        int controls = 0;
        for (const kalupa::SettingDescriptor& setting : kalupa::SettingsTable()) {
            if (setting.place != kalupa::SettingPlace::OptionsDialog) {
                continue;
            }
            ++controls;
            const QString name = QString::fromLatin1(
                setting.control.data(), static_cast<qsizetype>(setting.control.size()));
            QWidget* widget = dialog.findChild<QWidget*>(name);
            QVERIFY2(widget != nullptr, qPrintable(name));
            QVERIFY2(!groupOf(setting.control.data()).isEmpty(), qPrintable(name));
            // A box carries its letter; a field's label, or a choice's label
            // (its buddy the choice's button that is down), carries theirs.
            QString text;
            QWidget* second = setting.kind != kalupa::SettingKind::Choice
                                  ? nullptr
                                  : dialog.findChild<QRadioButton*>(QString::fromLatin1(
                                        setting.secondControl.data(),
                                        static_cast<qsizetype>(setting.secondControl.size())));
            if (auto* box = qobject_cast<QCheckBox*>(widget)) {
                text = box->text();
            } else {
                for (QLabel* label : dialog.findChildren<QLabel*>()) {
                    if (label->buddy() == widget ||
                        (second != nullptr && label->buddy() == second)) {
                        text = label->text();
                    }
                }
            }
            const QKeySequence key = QKeySequence::mnemonic(text);
            if (key.isEmpty()) {
                continue;  // every letter of its caption taken before it
            }
            QVERIFY2(!seen.contains(key), qPrintable(text));
            seen.insert(key);
        }
        // All but at most a few have one; the HTML5 button keeps its H.
        QVERIFY2(seen.size() >= controls - 2, qPrintable(QString::number(seen.size())));
        QVERIFY(!seen.contains(QKeySequence(Qt::ALT | Qt::Key_H)));
        // "&" in a caption stays a character.
        QCOMPARE(shownCaption(dialog.findChild<QCheckBox*>("chbEntity")->text()),
                 u8("Převést < > & na entity"));
    }

    void dialogOffersEveryOptionWithATooltip() {
        const QStringList tips = answerDialog({});
        QCOMPARE(tips.size(), 5);
        for (int i = 0; i < 4; ++i) {
            QVERIFY2(tips[i].size() > 20, qPrintable(tips[i]));
        }
        // Markup characters in a tooltip show as they are.
        QVERIFY(tips[3].contains(QStringLiteral("&lt;caption&gt;")));
        // The break text serves spreadsheet cells and tables from HTML: it is
        // disabled only while neither is read.
        QCOMPARE(tips[4], QStringLiteral("break enabled"));
        const DialogAnswer neither{.htmlPaste = false};
        QCOMPARE(answerDialog(neither).value(4), QStringLiteral("break disabled"));
        QCOMPARE(f->child<QAction>("mmSouMoznosti")->text(), u8("&Možnosti tabulky..."));
        kalupa::TableOptionsDialog dialog({});
        QCOMPARE(shownCaption(dialog.findChild<QCheckBox*>("chbEntity")->text()),
                 u8("Převést < > & na entity"));
        QCOMPARE(shownCaption(dialog.findChild<QCheckBox*>("chbBunkyTabulkovehoProcesoru")->text()),
                 u8("Buňky z tabulkového procesoru"));
        QCOMPARE(dialog.windowTitle(), u8("Možnosti tabulky"));
    }

    // "Formát čísel" is two exclusive buttons after the row's label, Czech
    // down at first; Alt and a button's letter chooses it, OK writes it into
    // the document and the conversion, and the next dialog shows it.
    void numberFormatIsAChoiceOfTwoButtons() {
        kalupa::Document& document = f->window->document();
        const kalupa::SettingDescriptor& format =
            kalupa::Setting(kalupa::SettingKey::englishNumbers);
        QCOMPARE(document.choice(format), 0);
        {
            kalupa::TableOptionsDialog dialog(document, f->window.get());
            auto* czech = dialog.findChild<QRadioButton*>("rbCeskaCisla");
            auto* english = dialog.findChild<QRadioButton*>("rbAnglickaCisla");
            QVERIFY(czech != nullptr && english != nullptr);
            QCOMPARE(shownCaption(czech->text()), u8("český 1 234,50"));
            QCOMPARE(shownCaption(english->text()), u8("anglický 1,234.50"));
            QVERIFY(czech->isChecked() && !english->isChecked());
            QVERIFY(czech->group() != nullptr && czech->group() == english->group());
            QVERIFY(english->toolTip().contains(u8("anglický 1,234.50")));
            // Beside each other, after the row's label.
            QCOMPARE(czech->parentWidget(), english->parentWidget());
            QLabel* label = nullptr;
            for (QLabel* each : dialog.findChildren<QLabel*>()) {
                if (each->text().remove(QLatin1Char('&')) == u8("Formát čísel:")) {
                    label = each;
                }
            }
            QVERIFY(label != nullptr);
            QCOMPARE(label->buddy(), czech);
            // The buttons' captions take no letter; the label's reaches the
            // button that is down, and an arrow key chooses the other.
            QVERIFY(QKeySequence::mnemonic(czech->text()).isEmpty());
            const QKeySequence key = QKeySequence::mnemonic(label->text());
            QVERIFY(!key.isEmpty());
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            QTest::keyClick(&dialog, static_cast<Qt::Key>(key[0].key()), Qt::AltModifier);
            QTRY_COMPARE(QApplication::focusWidget(), czech);
            QVERIFY(czech->isChecked());
            QTest::keyClick(czech, Qt::Key_Right);
            QVERIFY(english->isChecked() && !czech->isChecked());
            QCOMPARE(label->buddy(), english);
            dialog.apply(document);
        }
        QCOMPARE(document.choice(format), 1);
        QVERIFY(document.settings().englishNumbers);
        f->window->setInputBytes("Item\tPrice\r\nBread\t1234.5\r\n");
        f->window->convertToCells();
        f->window->selectCell(2, 1);
        f->button("rbC")->click();
        f->window->convertToTable();
        QVERIFY2(f->window->outputBytes().find("1,234.5</td>") != std::string::npos,
                 f->window->outputBytes().c_str());
        {
            kalupa::TableOptionsDialog dialog(document, f->window.get());
            QVERIFY(dialog.findChild<QRadioButton*>("rbAnglickaCisla")->isChecked());
            // Czech chosen again is written back.
            dialog.findChild<QRadioButton*>("rbCeskaCisla")->setChecked(true);
            QVERIFY(!dialog.findChild<QRadioButton*>("rbAnglickaCisla")->isChecked());
            dialog.apply(document);
        }
        QCOMPARE(document.choice(format), 0);
    }

    // Texts longer than their limits, loaded (a caption taken from a page),
    // stay whole through OK without an edit; typing is still limited.
    void longLoadedTextsStayWholeThroughOk() {
        kalupa::Document& document = f->window->document();
        const std::string caption(250, 'c');
        const std::string cellBreak = "<br class=\"" + std::string(60, 'b') + "\">";
        const std::string prefix(70, 'p');
        document.setText(kalupa::Setting(kalupa::SettingKey::caption), caption);
        document.setText(kalupa::Setting(kalupa::SettingKey::cellBreak), cellBreak);
        document.setText(kalupa::Setting(kalupa::SettingKey::headerIdPrefix), prefix);
        auto answer = [&](bool typing, bool& limited) {
            QTimer::singleShot(0, [&, typing] {
                auto* dialog =
                    dynamic_cast<kalupa::TableOptionsDialog*>(QApplication::activeModalWidget());
                QVERIFY(dialog != nullptr);
                auto* edit = dialog->findChild<QLineEdit*>("eTitulek");
                limited = edit->text().size() == 250;
                if (!typing) {
                    dialog->accept();
                    return;
                }
                // One more letter typed is refused; taking one away is not.
                edit->setFocus();
                edit->end(false);
                QTest::keyClick(edit, Qt::Key_X);
                const bool refused = edit->text().size() == 250;
                QTest::keyClick(edit, Qt::Key_Backspace);
                limited = limited && refused && edit->text().size() == 249;
                dialog->reject();
            });
            f->action("mmSouMoznosti")->trigger();
        };
        bool whole = false;
        answer(false, whole);
        QVERIFY(whole);
        QCOMPARE(document.settings().caption, caption);
        QCOMPARE(document.settings().cellBreak, cellBreak);
        QCOMPARE(document.settings().headerIdPrefix, prefix);
        bool limited = false;
        answer(true, limited);
        QVERIFY(limited);
        QCOMPARE(document.settings().caption, caption);
    }

    void calcTableWithSpreadsheetCells() {
        answerDialog({true, QStringLiteral("<br>"), true, u8("Nápoje")});
        pasteAndDoAll(kCalcTable);
        QVERIFY2(f->messages.isEmpty(), qPrintable(f->messages.join('\n')));
        QCOMPARE(f->edit("eRa")->text(), QStringLiteral("2"));
        QCOMPARE(f->edit("eSl")->text(), QStringLiteral("2"));
        QCOMPARE(f->window->document().cells().grid.cell(0, 2), cp("Řádek 1"));
        QCOMPARE(f->window->outputBytes(),
                 cp("<center>\r\n<table>\r\n<caption>Nápoje</caption>\r\n<thead>\r\n<tr>\r\n"
                    "<th>Nápoj</th>\r\n<th>Popis</th>\r\n</tr>\r\n</thead>\r\n<tbody>\r\n<tr>\r\n"
                    "<td class=rs>Čaj</td>\r\n<td class=rs>řádek 1<br>řádek 2 \"x\"</td>\r\n"
                    "</tr>\r\n</tbody>\r\n</table>\r\n</center>\r\n"));
        QCOMPARE(QApplication::clipboard()->text(), kalupa::toQString(f->window->outputBytes()));

        // Cancelling the dialog changes nothing; turning the options off gives
        // the plain result again: the line break starts a row, quotes show.
        answerDialog({false, QStringLiteral("|"), false, {}, false});
        QVERIFY(f->window->document().settings().spreadsheetCells);
        answerDialog({false, QStringLiteral("<br>"), false, {}});
        pasteAndDoAll(kCalcTable);
        QCOMPARE(f->edit("eRa")->text(), QStringLiteral("3"));
        const std::string plain = f->window->outputBytes();
        QVERIFY(plain.find(cp("<td class=rs>\"řádek 1</td>")) != std::string::npos);
        QVERIFY(plain.find(cp("<td class=rt>řádek 2 \"\"x\"\"\"</td>")) != std::string::npos);
        QVERIFY(plain.find("caption") == std::string::npos);
    }

    // Quotes that open no quoted cell are text: one never closed, and one
    // followed by more text after its closing quote.
    void quotesThatCloseNoCellAreText() {
        answerDialog({true});
        f->window->setInputBytes(cp("x\r\ny\t\"z\r\n\"Bílá\" barva\t1\r\n"));
        f->window->convertToCells();
        QVERIFY2(f->messages.isEmpty(), qPrintable(f->messages.join('\n')));
        QCOMPARE(f->edit("eRa")->text(), QStringLiteral("3"));
        QCOMPARE(f->window->document().cells().grid.cell(2, 2), std::string_view("\"z"));
        QCOMPARE(f->window->document().cells().grid.cell(1, 3), cp("\"Bílá\" barva"));
    }

    // The "HTML5" button sets the preset with OK only, before the dialog's
    // own values; the window shows what it set.
    void html5PresetAppliesWithOk() {
        auto answer = [this](bool accept) {
            bool seen = false;
            QTimer::singleShot(0, this, [&] {
                auto* dialog =
                    dynamic_cast<kalupa::TableOptionsDialog*>(QApplication::activeModalWidget());
                if (dialog == nullptr) {
                    return;
                }
                auto* html5 = dialog->findChild<QPushButton*>("btnHtml5");
                auto* note = dialog->findChild<QLabel*>("lblHtml5");
                auto* footer = dialog->findChild<QLineEdit*>("eRadkuZapati");
                seen = html5 != nullptr && note != nullptr && footer != nullptr &&
                       !note->isVisibleTo(dialog) && html5->toolTip().contains("DOCTYPE");
                html5->click();
                seen = seen && note->isVisibleTo(dialog);
                // Counts take digits only.
                footer->clear();
                QTest::keyClicks(footer, "1x");
                seen = seen && footer->text() == QStringLiteral("1");
                dialog->findChild<QCheckBox*>("chbPristupnaZahlavi")->setChecked(true);
                accept ? dialog->accept() : dialog->reject();
            });
            f->action("mmSouMoznosti")->trigger();
            QVERIFY2(seen, "the dialog with its HTML5 button");
        };
        answer(false);
        QVERIFY(f->child<QCheckBox>("chbCentrovat")->isChecked());
        QVERIFY(!f->window->document().settings().accessibleHeaders);
        answer(true);
        QVERIFY(!f->child<QCheckBox>("chbCentrovat")->isChecked());
        QCOMPARE(f->edit("eTable")->text(), QStringLiteral("class=\"kalupa\""));
        QVERIFY(f->child<QAction>("mmSouKodovaniUtf8")->isChecked());
        pasteAndDoAll("Zboží\tCena\nČaj\t35\nCelkem\t35\n");
        const std::string markup = f->window->outputBytes();
        QVERIFY2(markup.starts_with("<table class=\"kalupa\">\r\n\t<thead>\r\n\t\t<tr>\r\n"
                                    "\t\t\t<th class=\"zl\" scope=\"col\">"),
                 markup.c_str());
        QVERIFY(markup.find("\t<tfoot>\r\n\t\t<tr>\r\n\t\t\t<td class=\"rp\">Celkem</td>") !=
                std::string::npos);
    }

    // A price list as a web author makes it: labels for phones and a number
    // column with its commas lined up, chosen in the dialog and by the "Č"
    // button; the options are kept in the own settings file, the parameter
    // file keeps its lines.
    void priceListForPhonesAndNumbers() {
        f->close();
        const QList<QByteArray> defaultLines = defaultParamLines();
        f = std::make_unique<WindowFixture>();
        MainWindow& window = f->start();
        f->showActive();
        kalupa::TableOptionsDialog dialog(window.document());
        for (const char* name : {"chbPopiskyBunek", "chbDesetinnaCarka", "chbColgroup"}) {
            auto* box = dialog.findChild<QCheckBox*>(name);
            QVERIFY2(box != nullptr && !box->isChecked(), name);
            box->setChecked(true);
        }
        dialog.apply(window.document());
        window.setInputBytes(cp("Zboží\tCena\r\nČaj\t1 234,5 Kč\r\nKáva\t-89 Kč\r\n"));
        window.convertToCells();
        window.selectCell(2, 1);
        f->button("rbC")->click();
        window.convertToTable();
        QVERIFY2(f->messages.isEmpty(), qPrintable(f->messages.join('\n')));
        const std::string markup = window.outputBytes();
        for (const char* part :
             {"<colgroup>\r\n<col span=\"2\">\r\n</colgroup>\r\n",
              "<td class=rs data-label=\"Zboží\">Čaj</td>",
              "<td class=rsr data-label=\"Cena\">1\u00A0234,5\u00A0Kč</td>",
              "<td class=rtr data-label=\"Cena\">\u221289\u2008\u2007\u00A0Kč</td>"}) {
            QVERIFY2(markup.find(cp(part)) != std::string::npos, markup.c_str());
        }
        f->close();
        QCOMPARE(paramLines(f->paramPath()).size(), defaultLines.size());
        const QByteArray own = readAll(f->path(QStringLiteral("kalupa_nastaveni.ini")));
        for (const char* line : {"dataLabels=1\n", "alignDecimalComma=1\n", "columnGroups=1\n"}) {
            QVERIFY2(own.contains(line), own.constData());
        }
    }

    // The options live in the own settings file, never in data_kalupa.dat.
    void optionsSurviveARestartOutsideTheParameterFile() {
        f->close();
        const QList<QByteArray> defaultLines = defaultParamLines();
        f = std::make_unique<WindowFixture>();
        f->start();
        f->showActive();
        answerDialog({true, QStringLiteral("<br/>"), true, u8("Ceník")});
        f->close();
        QCOMPARE(paramLines(f->paramPath()).size(), defaultLines.size());
        const QByteArray own = readAll(f->path(QStringLiteral("kalupa_nastaveni.ini")));
        QVERIFY2(own.contains("spreadsheetCells=1\n"), own.constData());
        QVERIFY(own.contains("cellBreak=<br/>\n"));
        QVERIFY(own.contains("escapeMarkup=1\n"));
        QVERIFY(own.contains(QByteArray("caption=Cen\xEDk\n")));

        f->start();
        f->showActive();
        const QStringList tips = answerDialog({true, QStringLiteral("<br/>"), true, u8("Ceník")});
        QCOMPARE(tips.value(4), QStringLiteral("break enabled"));
        QApplication::clipboard()->setText(u8("\"a\nb\"\t1 < 2\n"));
        f->action("mmSouProvedVse")->trigger();
        QVERIFY(f->window->outputBytes().find(cp("<caption>Ceník</caption>")) != std::string::npos);
        QVERIFY(f->window->outputBytes().find("<th>a<br/>b</th>") != std::string::npos);
        QVERIFY(f->window->outputBytes().find("<th>1 &lt; 2</th>") != std::string::npos);
    }
};

// The columns' alignment, chosen in one run, comes back in the next run's
// conversion with as many columns while "Pamatovat zarovnání sloupců" is on;
// with it off every run starts from the left.
class KeptAlignmentTest : public QObject {
    Q_OBJECT

private slots:
    void alignmentThroughARestart_data() {
        QTest::addColumn<bool>("remember");
        QTest::addColumn<QString>("next");  // the next run's table
        QTest::addColumn<QString>("alignment");
        QTest::newRow("on") << true << "x\ty\tz"
                            << "LPS";
        QTest::newRow("on, other count") << true << "x\ty"
                                         << "LL";
        QTest::newRow("off") << false << "x\ty\tz"
                             << "LLL";
    }
    void alignmentThroughARestart() {
        QFETCH(bool, remember);
        QFETCH(QString, next);
        QFETCH(QString, alignment);
        WindowFixture f;
        MainWindow& first = f.start();
        first.show();
        first.setInputBytes("a\tb\tc\r\n");
        first.convertToCells();
        // Chosen in the options dialog's made control, as the user does.
        kalupa::TableOptionsDialog dialog(first.document());
        dialog.findChild<QCheckBox*>("chbPamatovatZarovnani")->setChecked(remember);
        dialog.apply(first.document());
        for (const auto& [column, button] : {std::pair{2, "rbP"}, std::pair{3, "rbS"}}) {
            first.selectCell(column, 1);
            f.button(button)->click();
        }
        QCOMPARE(first.document().cells().columnAlignment, std::string("LPS"));
        f.close();
        MainWindow& second = f.start();
        second.setInputBytes(kalupa::fromQString(next));
        second.convertToCells();
        QCOMPARE(QString::fromStdString(second.document().cells().columnAlignment), alignment);
        QCOMPARE(second.document().cells().grid.cell(2, 0),
                 std::string_view(alignment[1] == 'P' ? "-->" : "<--"));
        QCOMPARE(readAll(f.path("kalupa_nastaveni.ini")).contains("columnAlignment=LPS"), remember);
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TableOptionsTest options;
    KeptAlignmentTest alignment;
    return QTest::qExec(&options, argc, argv) | QTest::qExec(&alignment, argc, argv);
}
#include "table_options_test.moc"
