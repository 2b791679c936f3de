// Qt's own texts in the window are Czech whatever the locale: the standard
// buttons of message boxes, the labels and buttons of the (non-native) file
// dialogs and the context menu of a text field.
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

#include "app/qt_translations.h"
#include "gui_support.h"

// Installs the Qt translations once for the whole run, then builds standard Qt widgets directly,
// without the main window, and compares their texts with the Czech ones. An ampersand in an
// expected text marks the access key and is part of the comparison.
class CzechTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // The tests start in the C locale, as a system without Czech does.
        QLocale::setDefault(QLocale::c());
        QVERIFY(kalupa::InstallQtTranslations(*QCoreApplication::instance()));
    }

    void messageBoxButtons_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("text");
        QTest::newRow("Cancel") << static_cast<int>(QMessageBox::Cancel) << u8("Zrušit");
        QTest::newRow("Yes") << static_cast<int>(QMessageBox::Yes) << u8("&Ano");
        QTest::newRow("No") << static_cast<int>(QMessageBox::No) << u8("&Ne");
        QTest::newRow("Close") << static_cast<int>(QMessageBox::Close) << u8("Zavřít");
    }
    void messageBoxButtons() {
        QFETCH(int, button);
        QFETCH(QString, text);
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("t"), QStringLiteral("x"),
                        static_cast<QMessageBox::StandardButton>(button));
        // The box is asked for the button by its standard code, so the text is the one Qt supplied
        // and not one passed in by the test.
        QCOMPARE(box.button(static_cast<QMessageBox::StandardButton>(button))->text(), text);
    }

    void fileDialog() {
        QFileDialog dialog(nullptr, u8("Uložit HTML tabulku"));
        // A native dialog would have no Qt labels and buttons to look up. The object names used
        // below are those Qt gives to the parts of its own dialog.
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
        // Without the save mode the button box would offer Open and the lookup of Save would give
        // null.
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("lookInLabel"))->text(), u8("Hledat v:"));
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("fileNameLabel"))->text(),
                 u8("Název &souboru:"));
        auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        QVERIFY(buttons != nullptr);
        QCOMPARE(buttons->button(QDialogButtonBox::Save)->text(), u8("&Uložit"));
        QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text(), u8("Zrušit"));
    }

    void textFieldMenu() {
        QLineEdit edit(QStringLiteral("abc"));
        // The caller owns the menu that Qt creates here, so it has to be deleted by the test.
        std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        QStringList texts;
        for (QAction* action : menu->actions()) {
            // Qt may append the shortcut after a tab character; only the caption before it is
            // compared.
            texts << action->text().section(QLatin1Char('\t'), 0, 0);
        }
        QVERIFY2(texts.contains(u8("&Kopírovat")), qPrintable(texts.join(QLatin1Char('|'))));
        QVERIFY(texts.contains(u8("Vybrat vše")));
    }
};

QTEST_MAIN(CzechTest)
#include "czech_test.moc"
