// The window's form: tabs, controls with their captions, initial states
// and input limits, the menu with its shortcuts, and the shortcuts acting from
// every tab.
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

#include "app/action_table.h"
#include "app/length_validator.h"
#include "app/table_options_dialog.h"
#include "document/settings_table.h"
#include "gui_support.h"

namespace {

// Pointer and length go in together because a string_view need not end in a null character. An
// empty view gives an empty QString, which the settings test relies on for settings without a
// control.
QString nameOf(std::string_view name) {
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

}  // namespace

// Qt Test runs each private slot as a test, except init, cleanup and the slots ending in _data,
// which supply the rows for the test of the same name. All tests reach the window through f, which
// is rebuilt for every test function and every data row, so a test may change text, size, tab or
// focus without putting it back.
class FormTest : public QObject {
    Q_OBJECT
    std::unique_ptr<WindowFixture> f;

private slots:
    void init() {
        f = std::make_unique<WindowFixture>();
        f->start({QStringLiteral("-n")});
    }
    // Runs after a failed check too. QVERIFY and QCOMPARE return from the test at the first
    // failure, so the window is torn down here and not at the end of each test.
    void cleanup() { f.reset(); }

    // Every setting of the table names a control of the form, the options
    // dialog or the menu, of the kind it holds, with its limit and tooltip;
    // and every settings control of the form belongs to a setting.
    void settingsTableNamesTheControls() {
        // findChild only searches beneath the object it is called on, and this dialog is a
        // separate object built from the window's document. Settings placed in the dialog are
        // therefore looked up from it and the others from the window.
        kalupa::TableOptionsDialog dialog(f->window->document());
        QSet<QString> settingsControls;
        for (const kalupa::SettingDescriptor& setting : kalupa::SettingsTable()) {
            const QString name = nameOf(setting.control);
            // QVERIFY2 takes a null-terminated message. The copy supplies the terminator the
            // string_view does not promise, so a failure names the setting at fault.
            const QByteArray key(setting.key.data(), static_cast<qsizetype>(setting.key.size()));
            QWidget* root = setting.place == kalupa::SettingPlace::OptionsDialog
                                ? static_cast<QWidget*>(&dialog)
                                : f->window.get();
            // Collected ahead of the switch, because two of its cases go straight on to the next
            // setting. The second pass below needs the names from the whole table.
            settingsControls << name << nameOf(setting.secondControl);
            // Inside this switch, continue leaves for the next setting, while break falls through
            // to the widget checks that follow. A new place must pick one of the two, depending on
            // whether its control is a widget.
            switch (setting.place) {
                case kalupa::SettingPlace::None:
                    QVERIFY2(name.isEmpty(), key);
                    continue;
                case kalupa::SettingPlace::FileMenu:
                    QVERIFY2(setting.kind == kalupa::SettingKind::Choice, key);
                    // A choice in the menu is a pair of checkable actions, one for each name. An
                    // action is no widget, so it is checked here and never reaches the tooltip and
                    // kind checks.
                    for (const QString& item : {name, nameOf(setting.secondControl)}) {
                        auto* action = f->window->findChild<QAction*>(item);
                        QVERIFY2(action != nullptr && action->isCheckable(), key);
                    }
                    continue;
                case kalupa::SettingPlace::MainForm:
                case kalupa::SettingPlace::OptionsDialog:
                    break;
            }
            // Searched as a plain QObject so that a missing name fails here, while a control of
            // the wrong class fails later in the check for its kind.
            QObject* control = root->findChild<QObject*>(name);
            QVERIFY2(control != nullptr, key);
            if (auto* widget = qobject_cast<QWidget*>(control); !setting.toolTip.empty()) {
                // Two forms of tooltip pass: one that contains the text escaped for rich text,
                // where "<" has become "&lt;", possibly with markup around it, and one that is
                // exactly the plain text. The escaped form has to be tried separately because a
                // text with "<" or "&" no longer matches its source once escaped.
                QVERIFY2(widget->toolTip().contains(
                             QString::fromUtf8(setting.toolTip.data(),
                                               static_cast<qsizetype>(setting.toolTip.size()))
                                 .toHtmlEscaped()) ||
                             widget->toolTip() ==
                                 QString::fromUtf8(setting.toolTip.data(),
                                                   static_cast<qsizetype>(setting.toolTip.size())),
                         key);
            }
            switch (setting.kind) {
                case kalupa::SettingKind::Text:
                case kalupa::SettingKind::Number: {
                    auto* edit = qobject_cast<QLineEdit*>(control);
                    QVERIFY2(edit != nullptr, key);
                    // Two kinds of limit are in use. Edits on the main form, and text edits with a
                    // limit above 0, are read through InputLimit; what remains, such as a number
                    // in the options dialog, uses QLineEdit's own maxLength. That built-in limit
                    // also cuts text set by code, which nothingClipped needs not to happen on the
                    // main form.
                    if (setting.place == kalupa::SettingPlace::MainForm ||
                        (setting.kind == kalupa::SettingKind::Text && setting.maxLength > 0)) {
                        QCOMPARE(kalupa::InputLimit(edit), setting.maxLength);
                    } else {
                        QCOMPARE(edit->maxLength(), setting.maxLength);
                    }
                    break;
                }
                case kalupa::SettingKind::Flag:
                    QVERIFY2(qobject_cast<QCheckBox*>(control) != nullptr, key);
                    break;
                case kalupa::SettingKind::Choice: {
                    auto* first = qobject_cast<QRadioButton*>(control);
                    auto* second = root->findChild<QRadioButton*>(nameOf(setting.secondControl));
                    QVERIFY2(first != nullptr && second != nullptr, key);
                    // The null test comes first, because two buttons without any group would both
                    // return null and compare equal. An exclusive group is what makes checking one
                    // button clear the other.
                    QVERIFY2(first->group() != nullptr && first->group() == second->group() &&
                                 first->group()->exclusive(),
                             key);
                    break;
                }
                case kalupa::SettingKind::Memo:
                    QVERIFY2(qobject_cast<QPlainTextEdit*>(control) != nullptr, key);
                    break;
            }
        }
        // The form's other editable controls are no settings: the alignment
        // buttons and the input.
        const QSet<QString> others = {"rbL", "rbS", "rbP", "rbC", "memoVstup"};
        // The reverse direction: from the form's editable controls back to the table. A control
        // added to the window without a setting fails here, unless its name is put among the
        // others above. The search starts at the window, so the dialog built above is not covered.
        for (QWidget* widget : f->window->findChildren<QWidget*>()) {
            if (qobject_cast<QLineEdit*>(widget) != nullptr ||
                qobject_cast<QCheckBox*>(widget) != nullptr ||
                qobject_cast<QRadioButton*>(widget) != nullptr ||
                qobject_cast<QPlainTextEdit*>(widget) != nullptr) {
                QVERIFY2(settingsControls.contains(widget->objectName()) ||
                             others.contains(widget->objectName()),
                         qPrintable(widget->objectName()));
            }
        }
    }

    // Typing into a digits-only field takes digits only.
    void digitsOnlyFieldsTakeDigits() {
        for (const kalupa::SettingDescriptor& setting : kalupa::SettingsTable()) {
            if (setting.place != kalupa::SettingPlace::MainForm || setting.control.empty() ||
                setting.kind != kalupa::SettingKind::Number) {
                continue;
            }
            auto* edit = f->window->findChild<QLineEdit*>(nameOf(setting.control));
            // Emptied first, since fields such as eRa start with a text of their own, which would
            // otherwise end up in the result.
            edit->clear();
            // Sent as key events, because setText does not ask a validator. From the three keys
            // "1a2" a digits-only field drops the letter and keeps "12"; the other number fields
            // keep all three characters.
            QTest::keyClicks(edit, QStringLiteral("1a2"));
            QCOMPARE(edit->text(),
                     setting.digitsOnly ? QStringLiteral("12") : QStringLiteral("1a2"));
        }
    }

    // The caption lives in two forms that must agree: the QString title of the window, which
    // message boxes reuse as their application title, and the byte string in the application
    // state.
    void captionAndTitle() {
        QCOMPARE(f->window->windowTitle(), u8("Kalupa (kalupa@example.com)"));
        QCOMPARE(kalupa::MessageBox::applicationTitle(), f->window->windowTitle());
        QCOMPARE(f->window->appState().baseCaption, cp("Kalupa (kalupa@example.com)"));
    }

    // At twice the scale a 1280 x 720 screen has 640 x 360 pixels of its own
    // for the window and its frame: the window shrinks to that, its tabs
    // scrolling, and at its starting size nothing scrolls.
    void windowFitsASmallScreen() {
        // Scroll bar ranges come out of the layout, which is only settled once the window is
        // shown, hence the wait before they are read.
        f->window->show();
        auto* area = f->child<QScrollArea>("saKarty");
        QTRY_VERIFY(area->isVisible());
        QCOMPARE(area->horizontalScrollBar()->maximum(), 0);
        QCOMPARE(area->verticalScrollBar()->maximum(), 0);
        // A window cannot be made smaller than its explicit minimum or, with a layout, its size
        // hint, so the larger of the two counts in each direction. Against 640 x 360, the bounds
        // of 620 and 320 leave 20 pixels of width and 40 of height for the frame.
        const QSize least = f->window->minimumSizeHint().expandedTo(f->window->minimumSize());
        QVERIFY2(least.width() <= 620 && least.height() <= 320,
                 qPrintable(QStringLiteral("%1x%2").arg(least.width()).arg(least.height())));
        // Below the 620 allowed above, so the size must be taken exactly; a larger minimum would
        // clamp it and fail the next line. The area is now smaller than its contents both ways,
        // and both bars must have a range.
        f->window->resize(600, 320);
        QTRY_COMPARE(f->window->size(), QSize(600, 320));
        QTRY_VERIFY(area->horizontalScrollBar()->maximum() > 0);
        QVERIFY(area->verticalScrollBar()->maximum() > 0);
        // Every tab's last control can be scrolled into sight.
        QWidget* last = f->child<QWidget>("ePosP");
        // The page with index 4, tsStyly, has to be current so that the control is laid out before
        // the area scrolls to it. Only the centre of the control is tested against the viewport,
        // so an edge may still be cut off.
        f->child<QTabWidget>("pcKarty")->setCurrentIndex(4);
        area->ensureWidgetVisible(last);
        QVERIFY(area->viewport()->rect().contains(
            last->mapTo(area->viewport(), last->rect().center())));
    }

    // Order counts as much as names here: other tests select pages by bare index, such as 4 for
    // tsStyly and 6 for tsVystupText. A tab that is moved or added means changing those numbers
    // too.
    void tabs() {
        auto* pc = f->child<QTabWidget>("pcKarty");
        const QStringList names = {"tsVstupText", "tsBunky",   "tsParametry", "tsTest",
                                   "tsStyly",     "tsSloupce", "tsVystupText"};
        const QStringList captions = {u8("Vstup - text"),       u8("Buňky"), u8("Parametry"),
                                      u8("Parametry pro Test"), u8("Styly"), u8("Sloupce"),
                                      u8("Výstup - table")};
        QCOMPARE(pc->count(), 7);
        for (int i = 0; i < 7; ++i) {
            QCOMPARE(pc->widget(i)->objectName(), names[i]);
            QCOMPARE(pc->tabText(i), captions[i]);
        }
        QCOMPARE(pc->currentWidget()->objectName(), QStringLiteral("tsVstupText"));
    }

    void edits_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("limit");
        // Each row is named after its control, so a failing row tells which field is wrong. The
        // text goes through u8 because some captions in this file are not ASCII, while the object
        // names are.
        const auto row = [](const char* name, const char* text, int limit) {
            QTest::newRow(name) << QString::fromLatin1(name) << u8(text) << limit;
        };
        row("eRa", "1", 5);
        row("eSl", "1", 5);
        row("eZahlavi", "1", 5);
        row("eSkupina", "1", 5);
        for (const char* name : {"e1LP", "e1SP", "e1PP", "e1LZ", "e1SZ", "e1PZ", "e2LP", "e2SP",
                                 "e2PP", "e2LZ", "e2SZ", "e2PZ"}) {
            row(name, "", 200);
        }
        row("eJine", "<BR>", 50);
        row("eVAlignMax", "", 5);
        row("eMezeraPocet", "2", 5);
        for (const char* name :
             {"eTable", "eTRTH", "eTRTD1", "eTRTD2", "eTRPosRadku", "eZL", "eZS", "eZP"}) {
            row(name, "", 100);
        }
        row("e1L", "class=rs", 100);
        row("e1S", "class=rsc", 100);
        row("e1P", "class=rsr", 100);
        row("e2L", "class=rt", 100);
        row("e2S", "class=rtc", 100);
        row("e2P", "class=rtr", 100);
        row("ePosL", "class=rt", 100);
        row("ePosS", "class=rtc", 100);
        row("ePosP", "class=rtr", 100);
        row("ePocetSloupcu", "1", 5);
    }
    // Compares with literal values on purpose: settingsTableNamesTheControls takes its limits from
    // the settings table and would follow a change made there, while this test notices it. A
    // deliberate change of a limit has to be made in both places.
    void edits() {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(int, limit);
        auto* edit = f->window->findChild<QLineEdit*>(name);
        QVERIFY(edit != nullptr);
        QCOMPARE(edit->text(), text);
        QCOMPARE(kalupa::InputLimit(edit), limit);
    }

    void buttons_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("checked");
        const auto row = [](const char* name, const char* caption, bool checked) {
            QTest::newRow(name) << QString::fromLatin1(name) << u8(caption) << checked;
        };
        row("rbL", "<--", false);
        row("rbS", "--><--", false);
        row("rbP", "-->", false);
        row("rbC", "Č", false);
        row("chbTdDoRady", "TD do řady", false);
        row("chbTable", "Vkládat tag TABLE", true);
        row("chbCentrovat", "Centrovat tabulku", true);
        row("chbTHeadBody", "Vkládat tag THEAD, TBODY", true);
        row("chbVkladat", "Vkládat:", true);
        // A single "&" in a button's text marks the accelerator, so the doubled one is what makes
        // "&nbsp;" appear on screen. The text read back still holds both characters.
        row("rbNbsp", "&&nbsp;", true);
        row("rbJine", "jiné...", false);
        row("chbVseDoJedneRadky", "Vše do jedné řádky", false);
        row("chbPosRadek", "Použít speciálně poslední řádek", false);
        row("chbSlucovatBunky", "Slučovat buňky", false);
        row("chbValignTop", "Zarovnat řádky nahoru (valign=\"top\")", false);
        row("chbVAlignBR", "Vložit jen do buněk bez <BR>", false);
        row("chbVAlignMax", "Vložit jen do buněk s počtem znaků menším než:", false);
        row("chbOdskoky", "Dělat odskoky", false);
        row("rbTab", "Tabulátor", true);
        row("rbMezery", "Mezery", false);
        row("chbTagyVelky", "Tagy velkými písmeny", false);
        row("chbKonTH", "TH", false);
        row("chbKonTD1", "TD1", false);
        row("chbKonTD2", "TD2", false);
        row("chbKonTDPos", "TD pos.", false);
        // Every kind has a pair of radio buttons, with V or M at the end of the name: "TH" gives
        // rbKonTHV, checked at the start, and rbKonTHM, unchecked.
        for (const char* kind : {"TH", "TD1", "TD2", "TDPos"}) {
            const QByteArray upper = QByteArray("rbKon") + kind + "V";
            const QByteArray lower = QByteArray("rbKon") + kind + "M";
            QTest::newRow(upper.constData()) << QString::fromLatin1(upper) << u8("Velká") << true;
            QTest::newRow(lower.constData()) << QString::fromLatin1(lower) << u8("Malá") << false;
        }
    }
    void buttons() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(bool, checked);
        // QAbstractButton is the common base of check boxes and radio buttons, so one test serves
        // all the rows.
        auto* button = f->window->findChild<QAbstractButton*>(name);
        QVERIFY(button != nullptr);
        QCOMPARE(button->text(), caption);
        QCOMPARE(button->isChecked(), checked);
    }

    void labels_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        const auto row = [](const char* name, const char* text) {
            QTest::newRow(name) << QString::fromLatin1(name) << u8(text);
        };
        row("Label1", "Řádků");
        row("Label2", "Sloupců");
        row("Label3", "Zarovnat:");
        row("Label4", "Záhlaví");
        row("Label16", "Skupina");
        row("Label13", "Počet");
        row("Label11", "Počet sloupců");
        row("Label12", "Text před tabulkou");
        row("Label31", "Text za tabulkou");
        // The tags are part of the expected string: QLabel returns its text as it was set, whether
        // or not it would draw it as rich text.
        row("lVnitrekPozn",
            "* Tento text bude vložen v tomto pořadí:  <td>--TEXT PŘED--buňka--TEXT ZA</td>");
        row("lTagThTdPozn", "* Vepište jen to, co patří do <TH> (pro záhlaví) a <TD> (řádky).");
    }
    void labels() {
        QFETCH(QString, name);
        QFETCH(QString, text);
        auto* label = f->window->findChild<QLabel*>(name);
        QVERIFY(label != nullptr);
        QCOMPARE(label->text(), text);
    }

    void grids() {
        auto* cells = f->child<QTableView>("sgBunky");
        QCOMPARE(cells->model()->rowCount(), 1);
        QCOMPARE(cells->model()->columnCount(), 1);
        QCOMPARE(cells->horizontalHeader()->defaultSectionSize(), 60);
        QCOMPARE(cells->verticalHeader()->defaultSectionSize(), 20);
        // Interactive columns can be dragged wider by the user, while Fixed rows keep their 20
        // pixels. nothingClipped checks that the columns are still Interactive after a conversion
        // has widened them.
        QCOMPARE(cells->horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
        QCOMPARE(cells->verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
        // No arrows and no row labels before any count changes.
        QCOMPARE(cells->model()->headerData(0, Qt::Horizontal).toString(), QString());
        QCOMPARE(cells->model()->headerData(0, Qt::Vertical).toString(), QString());

        auto* columns = f->child<QTableView>("sgSloupce");
        QCOMPARE(columns->model()->columnCount(), 8);
        QCOMPARE(columns->model()->rowCount(), 1);
        QCOMPARE(columns->model()->headerData(0, Qt::Horizontal).toString(), u8("Název sloupce"));
        QCOMPARE(columns->model()->headerData(7, Qt::Horizontal).toString(), u8("Kon. (VM)"));
        QCOMPARE(columns->model()->headerData(0, Qt::Vertical).toString(), QStringLiteral("1"));
        QCOMPARE(columns->horizontalHeader()->sectionSize(0), 80);
        QCOMPARE(columns->horizontalHeader()->sectionSize(7), 55);
        // The row numbers' column: 40 pixels, or as wide as its title needs.
        QVERIFY(columns->verticalHeader()->width() >= 40);
    }

    // Captions and counts show whole at the starting size; the limits still
    // bind typing.
    void nothingClipped() {
        // Sized before it is shown, then measured once exposed: a minimum size above 696 would
        // have widened the window, and the width checks below would no longer describe the
        // starting size.
        f->window->resize(696, 499);
        f->window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f->window.get()));
        QCOMPARE(f->window->width(), 696);
        for (const char* name : {"eRa", "eSl", "eZahlavi", "eSkupina", "ePocetSloupcu"}) {
            QLineEdit* count = f->edit(name);
            // Eight digits, though InputLimit reports 5: the limit holds for typing, not for text
            // set by code. With a built-in maxLength of 5 the text would be cut to "16777", and
            // the width check would measure too little.
            count->setText(QStringLiteral("16777214"));
            QStyleOptionFrame option;
            // The style is asked for the contents rectangle with an option describing this very
            // edit. An edit without a frame passes a line width of 0, so no space is taken off for
            // a border. The text must then fit into that width less 4 pixels.
            option.initFrom(count);
            option.lineWidth = count->hasFrame() ? count->style()->pixelMetric(
                                                       QStyle::PM_DefaultFrameWidth, &option, count)
                                                 : 0;
            const int shown = count->style()
                                  ->subElementRect(QStyle::SE_LineEditContents, &option, count)
                                  .width() -
                              4;
            QVERIFY2(count->fontMetrics().horizontalAdvance(count->text()) <= shown, name);
            QCOMPARE(kalupa::InputLimit(count), 5);
        }
        auto* columns = f->child<QTableView>("sgSloupce");
        QHeaderView* titles = columns->horizontalHeader();
        const QFontMetrics titleFont(titles->font());
        for (int c = 0; c < columns->model()->columnCount(); ++c) {
            const QString title = columns->model()->headerData(c, Qt::Horizontal).toString();
            // The title is wrapped at words into the section's width less 4 pixels, so 76 for a
            // section of 80; the height of 1000 leaves room for any number of lines. A single word
            // too long to wrap shows up as excess width, and too many lines as excess height,
            // which is why both are compared.
            const QRect needed = titleFont.boundingRect(
                QRect(0, 0, titles->sectionSize(c) - 4, 1000), Qt::TextWordWrap, title);
            QVERIFY2(needed.width() <= titles->sectionSize(c) - 4 &&
                         needed.height() <= titles->height() - 4,
                     qPrintable(title));
            QVERIFY(!columns->model()
                         ->headerData(c, Qt::Horizontal, Qt::ToolTipRole)
                         .toString()
                         .isEmpty());
        }
        const QString corner = u8("Pořadí");
        QVERIFY(titleFont.horizontalAdvance(corner) <= columns->verticalHeader()->width());
        // Every column, the last one ("Kon. (VM)") too, shows without
        // scrolling sideways.
        f->child<QTabWidget>("pcKarty")->setCurrentWidget(f->child<QWidget>("tsSloupce"));
        // Lets the newly selected page be laid out; without it the viewport would still have the
        // size from before it was shown.
        QApplication::processEvents();
        // The row header's width stands on both sides, so the comparison comes down to the total
        // length of the columns against the viewport. The scroll bar's empty range then confirms
        // it.
        QVERIFY2(columns->verticalHeader()->width() + titles->length() <=
                     columns->viewport()->width() + columns->verticalHeader()->width(),
                 qPrintable(QString::number(titles->length())));
        QCOMPARE(columns->horizontalScrollBar()->maximum(), 0);

        // A cell wider than its column: the column grows up to a cap, the
        // tooltip shows the whole text.
        f->window->setInputBytes(cp("Žluťoučký kůň\tx\r\n") + std::string(500, 'w') + "\ty\r\n");
        f->window->convertToCells();
        auto* cells = f->child<QTableView>("sgBunky");
        // Taken after the conversion, since a plain QModelIndex must not be kept across a change
        // of the model's shape. The setData call below only changes a value, so the index can
        // still be used there.
        const QModelIndex first = cells->model()->index(0, 0);
        QVERIFY(cells->fontMetrics().horizontalAdvance(u8("Žluťoučký kůň")) <
                cells->horizontalHeader()->sectionSize(0));
        QVERIFY(cells->horizontalHeader()->sectionSize(0) <= 300);
        QCOMPARE(cells->horizontalHeader()->sectionSize(1), 60);
        QCOMPARE(first.data(Qt::ToolTipRole).toString(), u8("Žluťoučký kůň"));
        QCOMPARE(cells->model()->index(1, 0).data(Qt::ToolTipRole).toString(),
                 QString(500, QLatin1Char('w')));
        QCOMPARE(cells->horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);

        // A line break inside a cell shows as a mark; the edit and the tooltip
        // keep it.
        QVERIFY(cells->model()->setData(first, QStringLiteral("a\nb"), Qt::EditRole));
        QCOMPARE(first.data(Qt::DisplayRole).toString(), u8("a↵b"));
        QCOMPARE(first.data(Qt::EditRole).toString(), QStringLiteral("a\nb"));
        QCOMPARE(first.data(Qt::ToolTipRole).toString(), QStringLiteral("a\nb"));
    }

    void memos() {
        auto* input = f->child<QPlainTextEdit>("memoVstup");
        QCOMPARE(input->lineWrapMode(), QPlainTextEdit::NoWrap);
        // With tabChangesFocus off, the Tab key types a tab character, which is what parts the
        // cells of the input. The ClickFocus policy below also keeps the memo out of the Tab
        // order.
        QVERIFY(!input->tabChangesFocus());
        QCOMPARE(input->focusPolicy(), Qt::ClickFocus);
        QCOMPARE(f->child<QPlainTextEdit>("memoTestPred")->height(), 106);
        QCOMPARE(f->child<QPlainTextEdit>("memoTestZa")->height(), 111);
        QVERIFY(!f->child<QPlainTextEdit>("memoTestPred")->tabChangesFocus());
        QVERIFY(f->child<QWidget>("memoVystup") != nullptr);
    }

    // The grids keep their top edge and fill the rest of their tabs; the test
    // texts follow the width at their set heights.
    void resizeFitsGridsAndMemos_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("larger") << QSize(1000, 800);
        QTest::newRow("smaller") << QSize(500, 350);
    }
    void resizeFitsGridsAndMemos() {
        QFETCH(QSize, size);
        f->window->show();
        auto* pc = f->child<QTabWidget>("pcKarty");
        pc->setCurrentWidget(f->child<QWidget>("tsBunky"));
        QApplication::processEvents();
        // Read only after its page has been shown and laid out, so the comparison at the end sees
        // a shift caused by the resize and not by the first layout.
        const QPoint labelBefore = f->child<QWidget>("Label3")->pos();
        f->window->resize(size);
        // A tab widget lays out only its current page, so each page is opened once at the new
        // size. Otherwise the hidden ones would still report their old geometry.
        for (const char* page : {"tsBunky", "tsSloupce", "tsTest"}) {
            pc->setCurrentWidget(f->child<QWidget>(page));
            QApplication::processEvents();
        }
        for (const auto& [grid, page] :
             {std::pair{"sgBunky", "tsBunky"}, std::pair{"sgSloupce", "tsSloupce"}}) {
            const QWidget* g = f->child<QWidget>(grid);
            const QWidget* p = f->child<QWidget>(page);
            // With the top at 32 and the bottom at the page's edge, a page 300 high would need a
            // grid of 268. The page is the measure, not the requested size, so the checks also
            // hold where the window's minimum keeps it larger than asked.
            QCOMPARE(g->y(), 32);
            QCOMPARE(g->width(), p->width());
            QCOMPARE(g->y() + g->height(), p->height());
        }
        for (const auto& [memo, height] :
             {std::pair{"memoTestPred", 106}, std::pair{"memoTestZa", 111}}) {
            QCOMPARE(f->child<QWidget>(memo)->width(), f->child<QWidget>("tsTest")->width());
            QCOMPARE(f->child<QWidget>(memo)->height(), height);
        }
        QCOMPARE(f->child<QWidget>("Label3")->pos(), labelBefore);
    }

    void menu() {
        struct Expected {
            const char* name;
            const char* caption;
            const char* shortcut;
        };
        const Expected barItems[] = {
            {"meSoubor", "&Soubor", ""},     {"meUpravy", "Ú&pravy", ""},
            {"meVlozit", "&Vložit", "F5"},   {"meKonDoBunek", "&Konverze do buněk", "F6"},
            {"meBunky", "&Buňky", ""},       {"meKonDoTable", "Konverze do T&ABLE", "F7"},
            {"meTest", "&Test", "F9"},       {"meKopirovat", "K&opírovat", "F8"},
            {"meNapoveda", "&Nápověda", ""},
        };
        const QList<QAction*> bar = f->window->menuBar()->actions();
        // Must come before the loop: it returns on a mismatch and so keeps the index within the
        // nine entries of barItems.
        QCOMPARE(bar.size(), 9);
        for (int i = 0; i < bar.size(); ++i) {
            QCOMPARE(bar[i]->text(), u8(barItems[i].caption));
            // QKeySequence writes its portable form by default, so the expected strings do not
            // depend on the system's language.
            QCOMPARE(bar[i]->shortcut().toString(), QString::fromLatin1(barItems[i].shortcut));
            // An entry that opens a menu carries its object name on the QMenu, while a plain
            // command carries it on the QAction itself.
            const QString name =
                bar[i]->menu() != nullptr ? bar[i]->menu()->objectName() : bar[i]->objectName();
            QCOMPARE(name, QString::fromLatin1(barItems[i].name));
        }
        QVERIFY(!f->window->cellsMenu()->menuAction()->isEnabled());

        // Turns a menu into one string per entry, so that order, captions, shortcuts and
        // separators are compared in one go. An entry reads "caption|shortcut", as in
        // "&Otevřít...|Ctrl+O"; without a shortcut the bar stays at the end, and a separator is a
        // lone "-".
        const auto items = [&](const char* menuName) {
            QStringList out;
            for (QAction* a : f->child<QMenu>(menuName)->actions()) {
                out << (a->isSeparator() ? QStringLiteral("-")
                                         : a->text() + QLatin1Char('|') + a->shortcut().toString());
            }
            return out;
        };
        QCOMPARE(
            items("meSoubor"),
            QStringList({u8("&Otevřít...|Ctrl+O"), u8("Otevřít tabulku z &HTML...|"),
                         u8("N&edávné soubory|"), u8("&Uložit jako (HTML)...|Ctrl+S"),
                         u8("Načíst &parametry...|"), u8("&Možnosti tabulky...|"),
                         u8("Vý&chozí parametry|"), "-", u8("Soubory v kódování &Windows-1250|"),
                         u8("Soubory v kódování UTF-&8|"), "-", u8("Provést &vše|F12"),
                         u8("Živý &náhled|F11"), "-", u8("Zavřít &bez uložení parametrů|"),
                         u8("&Zavřít|")}));
        QCOMPARE(items("meUpravy"), QStringList({u8("&Zpět|Ctrl+Z"), u8("Z&novu|Ctrl+Shift+Z"), "-",
                                                 u8("Kopírovat jako &tabulku|Shift+F8")}));
        QCOMPARE(items("meBunky"), QStringList({u8("Převrátit řá&dky|"), u8("Převrátit &sloupce|"),
                                                u8("Převrátit ší&kmo|")}));
        QCOMPARE(items("meNapoveda"),
                 QStringList({u8("&Verzování|"), u8("&Nápověda|"), "-", u8("&O programu...|")}));
    }

    // Every item of the menu bar and of each menu has an accelerator letter,
    // none twice within one menu.
    void everyItemHasItsOwnAccelerator() {
        QList<QList<QAction*>> menus = {f->window->menuBar()->actions()};
        for (QAction* top : f->window->menuBar()->actions()) {
            if (top->menu() != nullptr) {
                menus << top->menu()->actions();
            }
        }
        // The bar itself and the four menus it opens: meSoubor, meUpravy, meBunky and meNapoveda.
        QCOMPARE(menus.size(), 5);
        for (const QList<QAction*>& menu : menus) {
            // Started afresh for each menu, because a letter may recur in another one: "&Nápověda"
            // stands both in the bar and in the menu under it.
            QSet<QKeySequence> seen;
            for (const QAction* item : menu) {
                if (item->isSeparator()) {
                    continue;
                }
                // Gives Alt with the letter after the "&", so "Ú&pravy" yields Alt+P, and an empty
                // sequence where no letter is marked.
                const QKeySequence key = QKeySequence::mnemonic(item->text());
                QVERIFY2(!key.isEmpty(), qPrintable(item->text()));
                QVERIFY2(!seen.contains(key), qPrintable(item->text()));
                seen.insert(key);
            }
        }
    }

    // Alt and a letter opens a menu or runs a command of the bar; F10 opens
    // the first menu; a letter in an open menu runs its item.
    void acceleratorsFromTheKeyboard_data() {
        // A row fills in either opened or runs, never both, and the test chooses its final checks
        // by that. The rows with a letter take two steps: Alt+S opens meSoubor, where "o" picks
        // "&Otevřít...".
        QTest::addColumn<QKeySequence>("key");
        QTest::addColumn<QString>("letter");  // pressed next, in the open menu
        QTest::addColumn<QString>("opened");  // the menu that opens, "" none
        QTest::addColumn<QString>("runs");    // the item that runs, "" none
        QTest::newRow("Alt+S") << QKeySequence(Qt::ALT | Qt::Key_S) << ""
                               << "meSoubor"
                               << "";
        QTest::newRow("F10") << QKeySequence(Qt::Key_F10) << ""
                             << "meSoubor"
                             << "";
        QTest::newRow("Alt+N") << QKeySequence(Qt::ALT | Qt::Key_N) << ""
                               << "meNapoveda"
                               << "";
        QTest::newRow("Alt+V") << QKeySequence(Qt::ALT | Qt::Key_V) << ""
                               << ""
                               << "meVlozit";
        QTest::newRow("Alt+T") << QKeySequence(Qt::ALT | Qt::Key_T) << ""
                               << ""
                               << "meTest";
        QTest::newRow("Alt+S O") << QKeySequence(Qt::ALT | Qt::Key_S) << "o"
                                 << ""
                                 << "mmSouOtevrit";
        QTest::newRow("F10 M") << QKeySequence(Qt::Key_F10) << "m"
                               << ""
                               << "mmSouMoznosti";
    }
    void acceleratorsFromTheKeyboard() {
        QFETCH(QKeySequence, key);
        QFETCH(QString, letter);
        QFETCH(QString, opened);
        QFETCH(QString, runs);
        f->showActive();
        kalupa::FileDialog::setNextFileName(QString());  // cancel a dialog
        // The spy has to exist before the key is sent. Rows that only open a menu name no action,
        // so meVlozit is watched instead and must stay at 0.
        QSignalSpy spy(runs.isEmpty() ? f->action("meVlozit") : f->action(runs.toLatin1()),
                       &QAction::triggered);
        // A dialog the item opens is closed at once.
        QTimer closer;
        // A modal dialog runs its own event loop and would hold up the key call that opened it.
        // The timer still fires inside that loop, and as it repeats every 20 ms it also catches a
        // dialog that appears late.
        connect(&closer, &QTimer::timeout, this, [] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                modal->close();
            }
        });
        closer.start(20);
        QTest::keySequence(f->window.get(), key);
        if (!letter.isEmpty()) {
            // The letter goes to the popup and not to the window, so the menu must be open first;
            // otherwise there would be no widget to receive it.
            QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
            QTest::keyClick(QApplication::activePopupWidget(), letter.at(0).toLatin1());
        }
        if (!opened.isEmpty()) {
            QTRY_COMPARE(QApplication::activePopupWidget(), f->child<QMenu>(opened.toLatin1()));
            QApplication::activePopupWidget()->close();
            QCOMPARE(spy.count(), 0);
        } else {
            QTRY_COMPARE(spy.count(), 1);
        }
    }

    // Ctrl+Tab and Ctrl+Page Down go to the next tab, Ctrl+Shift+Tab and
    // Ctrl+Page Up to the one before, round the ends, whatever has the focus;
    // Tab leaves the read-only output view.
    void tabKeysFromEveryView_data() {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QKeySequence>("key");
        QTest::addColumn<int>("then");
        // The number is the index of the page that holds the view. Both memoVstup and
        // memoVstupVelky are on page 0.
        const std::pair<const char*, int> views[] = {
            {"memoVstup", 0},    {"memoVstupVelky", 0}, {"sgBunky", 1},   {"eZL", 4},
            {"memoTestPred", 3}, {"sgSloupce", 5},      {"memoVystup", 6}};
        const std::pair<const char*, QKeySequence> keys[] = {
            {"Ctrl+Tab", QKeySequence(Qt::CTRL | Qt::Key_Tab)},
            {"Ctrl+PgDown", QKeySequence(Qt::CTRL | Qt::Key_PageDown)},
            {"Ctrl+PgUp", QKeySequence(Qt::CTRL | Qt::Key_PageUp)},
            {"Ctrl+Shift+Tab", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab)},
        };
        for (const auto& [view, tab] : views) {
            for (const auto& [name, key] : keys) {
                // The direction is read from the key's label, so "Up" or "Shift" in a label means
                // backwards. Adding 7 keeps the sum from going negative before the remainder: from
                // page 0 back gives 6 % 7 = 6, and from page 6 forward gives 14 % 7 = 0.
                const int step =
                    QByteArray(name).contains("Up") || QByteArray(name).contains("Shift") ? -1 : 1;
                QTest::addRow("%s %s", view, name) << view << tab << key << (tab + step + 7) % 7;
            }
        }
    }
    void tabKeysFromEveryView() {
        QFETCH(QString, focus);
        QFETCH(int, tab);
        QFETCH(QKeySequence, key);
        QFETCH(int, then);
        if (focus == "memoVstupVelky") {
            f->window->setInputBytes(std::string(300000, 'x'));
        }
        f->window->setInputBytes(focus == "memoVstupVelky" ? std::string(300000, 'x') : "a\tb");
        // The order follows the data: the input is turned into cells and the cells into the
        // output, so the views on the later tabs have content when the key arrives.
        f->window->convertToCells();
        f->window->convertToTable();
        f->showActive();
        auto* pc = f->child<QTabWidget>("pcKarty");
        pc->setCurrentIndex(tab);
        QWidget* target = f->child<QWidget>(focus.toLatin1());
        target->setFocus();
        QTRY_VERIFY(target->hasFocus());
        // Sent to the widget that really has the focus, since hasFocus is also true for a view
        // that hands its focus on to a proxy.
        QTest::keySequence(QApplication::focusWidget(), key);
        QCOMPARE(pc->currentIndex(), then);
        // The input must keep its size, 300000 bytes or the 3 of "a\tb". A Tab key that reached
        // the editor as text would have added a character.
        QCOMPARE(f->window->inputBytes().size(),
                 focus == "memoVstupVelky" ? std::size_t{300000} : std::size_t{3});
    }

    void tabLeavesTheOutputView() {
        f->window->setInputBytes("a\tb");
        f->window->convertToCells();
        f->window->convertToTable();
        f->showActive();
        QWidget* output = f->child<QWidget>("memoVystup");
        output->setFocus();
        QTRY_VERIFY(output->hasFocus());
        QTest::keyClick(output, Qt::Key_Tab);
        QVERIFY(!output->hasFocus());
        // The way back: Shift+Tab from wherever the focus went must return to the output. The page
        // is still number 6 at the end, so plain Tab moved the focus and not the tab.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(output->hasFocus());
        QCOMPARE(f->child<QTabWidget>("pcKarty")->currentIndex(), 6);
    }

    void noTwoShortcutsCollide() {
        QSet<int> seen;
        for (const kalupa::MenuItem& item : kalupa::MainMenuItems()) {
            // Key_unknown is the key of an item without a shortcut. Left in, the second such item
            // would count as a collision with the first.
            if (item.key.key() == Qt::Key_unknown) {
                continue;
            }
            // toCombined joins the key with its modifiers, so F8 and Shift+F8 count as different
            // shortcuts.
            QVERIFY2(!seen.contains(item.key.toCombined()), item.name);
            seen.insert(item.key.toCombined());
        }
        // The twelve are F5 to F9, F11, F12, Ctrl+O, Ctrl+S, Ctrl+Z, Ctrl+Shift+Z and Shift+F8, as
        // menu() lists them. A new shortcut means raising this number.
        QCOMPARE(seen.size(), 12);
    }

    void shortcutsFromEveryTab_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QKeySequence>("key");
        const char* tabs[] = {"input",  "cells",   "parameters", "test",
                              "styles", "columns", "output"};
        const std::pair<const char*, QKeySequence> keys[] = {
            {"meVlozit", QKeySequence(Qt::Key_F5)},
            {"meKonDoBunek", QKeySequence(Qt::Key_F6)},
            {"meKonDoTable", QKeySequence(Qt::Key_F7)},
            {"meKopirovat", QKeySequence(Qt::Key_F8)},
            {"meTest", QKeySequence(Qt::Key_F9)},
            {"mmSouProvedVse", QKeySequence(Qt::Key_F12)},
            {"mmSouOtevrit", QKeySequence(Qt::CTRL | Qt::Key_O)},
            {"mmSouUlozitJako", QKeySequence(Qt::CTRL | Qt::Key_S)},
        };
        // Seven pages by eight keys make 56 rows. The page is chosen by index; the words in tabs
        // only label the rows and have to follow the same order.
        for (int t = 0; t < 7; ++t) {
            for (const auto& [name, key] : keys) {
                QTest::addRow("%s %s", tabs[t], name) << t << QString::fromLatin1(name) << key;
            }
        }
    }
    void shortcutsFromEveryTab() {
        QFETCH(int, tab);
        QFETCH(QString, action);
        QFETCH(QKeySequence, key);
        f->showActive();
        auto* pc = f->child<QTabWidget>("pcKarty");
        pc->setCurrentIndex(tab);
        // The focus on a control of the tab, where there is one.
        const QList<QWidget*> focusable = pc->currentWidget()->findChildren<QWidget*>();
        for (QWidget* w : focusable) {
            // The policy is a set of bits, so this tests for the Tab one. A control that takes
            // focus by click alone, such as memoVstup, is passed over. isVisible is only true
            // because showActive ran first, and where no control qualifies the focus stays where
            // it was.
            if (w->focusPolicy() & Qt::TabFocus && w->isVisible()) {
                w->setFocus();
                break;
            }
        }
        kalupa::FileDialog::setNextFileName(QString());  // cancel any dialog
        QAction* target = f->window->findChild<QAction*>(action);
        QVERIFY(target != nullptr);
        QSignalSpy spy(target, &QAction::triggered);
        // Keys need a receiver even when nothing has the focus; the window then takes them, and
        // its shortcuts are looked up in the same way.
        QWidget* receiver =
            QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : f->window.get();
        QTest::keySequence(receiver, key);
        // Exactly one: Qt does not trigger an action whose shortcut is ambiguous, so a second
        // action with the same key in the window would leave this at 0.
        QCOMPARE(spy.count(), 1);
    }
};

// Supplies main with the QApplication that widgets need. The moc output is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(FormTest)
#include "form_test.moc"
