// The key filter of the numeric edits and the input limits, which bind typing
// and pasting by the user only.
#include <QClipboard>

#include "gui_support.h"

// Types, deletes and pastes in the window's line edits as a user would, then compares the text
// that remains. The rows name the edits by object name, and init builds and activates a new window
// for each row, so neither text nor recorded messages carry over. Text set by the program is
// checked as well, because it passes the limits that hold for the user.
class KeyFilterTest : public QObject {
    Q_OBJECT
    std::unique_ptr<WindowFixture> f;

private slots:
    void init() {
        f = std::make_unique<WindowFixture>();
        f->start({QStringLiteral("-n")});
        // A widget gets the keyboard focus from setFocus once its window is active, so the window
        // is shown and activated before any test runs.
        f->showActive();
    }
    void cleanup() { f.reset(); }

    void typing_data() {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        // Six edits with seven texts each give 42 rows.
        for (const char* name :
             {"eRa", "eSl", "eZahlavi", "eSkupina", "eMezeraPocet", "ePocetSloupcu"}) {
            QTest::addRow("%s digit", name) << QString::fromLatin1(name) << "7"
                                            << "7";
            QTest::addRow("%s letter", name) << QString::fromLatin1(name) << "a"
                                             << "";
            QTest::addRow("%s blank", name) << QString::fromLatin1(name) << " "
                                            << "";
            QTest::addRow("%s minus", name) << QString::fromLatin1(name) << "-"
                                            << "";
            QTest::addRow("%s comma", name) << QString::fromLatin1(name) << ","
                                            << "";
            // This letter lies beyond Latin-1, which is why the tests type through typeText and
            // not QTest::keyClicks.
            QTest::addRow("%s diacritic", name) << QString::fromLatin1(name) << u8("ř") << "";
            // Six characters are sent; "x", the blank and "č" are dropped one by one and the
            // digits keep their order, giving "123".
            QTest::addRow("%s mixed", name) << QString::fromLatin1(name) << u8("1x2 č3") << "123";
        }
        // No filter: any character, up to the limit.
        QTest::newRow("eVAlignMax letters") << "eVAlignMax" << u8("ab-ř") << u8("ab-ř");
        QTest::newRow("eJine letters") << "eJine"
                                       << "x y"
                                       << "x y";
    }
    void typing() {
        QFETCH(QString, edit);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        QLineEdit* target = f->window->findChild<QLineEdit*>(edit);
        // An edit may hold a default, as eRa does with "1", which would otherwise mix with the
        // typed text.
        target->clear();
        target->setFocus();
        typeText(target, typed);
        QCOMPARE(target->text(), expected);
    }

    void backspaceDeletes() {
        QLineEdit* target = f->edit("eRa");
        target->setFocus();
        target->setText(QStringLiteral("12"));
        // Puts the cursor at the end without selecting, so Backspace removes the "2" alone. It
        // also shows that the digit filter lets this key through.
        target->end(false);
        QTest::keyClick(target, Qt::Key_Backspace);
        QCOMPARE(target->text(), QStringLiteral("1"));
    }

    // The filter judges typed characters, so "ab" arrives whole by paste in an edit where typing a
    // letter leaves nothing.
    void pasteIsNotFiltered() {
        QLineEdit* target = f->edit("eSl");
        target->clear();
        target->setFocus();
        QApplication::clipboard()->setText(QStringLiteral("ab"));
        QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(target->text(), QStringLiteral("ab"));
        // The change operation met a text that is no number and said so.
        QCOMPARE(f->messages.size(), 1);
    }

    void limits_data() {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<int>("limit");
        QTest::newRow("eRa") << "eRa" << 5;
        QTest::newRow("eVAlignMax") << "eVAlignMax" << 5;
        QTest::newRow("eJine") << "eJine" << 50;
        QTest::newRow("eTable") << "eTable" << 100;
        QTest::newRow("e1LP") << "e1LP" << 200;
    }
    void limits() {
        QFETCH(QString, edit);
        QFETCH(int, limit);
        QLineEdit* target = f->window->findChild<QLineEdit*>(edit);
        target->clear();
        target->setFocus();
        // Sends one character more than the limit and expects the last to be refused: for eRa, six
        // typed and five kept. Digits are used because the numeric edits would drop anything else.
        typeText(target, QString(limit + 1, QLatin1Char('1')));
        QCOMPARE(target->text().size(), limit);
        // A paste that would grow the text beyond the limit is refused too.
        QApplication::clipboard()->setText(QStringLiteral("99"));
        QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(target->text().size(), limit);
    }

    // Operations and the parameter file may put longer texts in; the user can
    // then shorten them but not grow them.
    void longerTextFromAnOperation() {
        QLineEdit* target = f->edit("e1LP");
        const QString longText(300, QLatin1Char('x'));
        // Ordinary QLineEdit maxLength would cut this to 200 characters; here all 300 must stay.
        target->setText(longText);
        QCOMPARE(target->text(), longText);
        target->setFocus();
        target->end(false);
        // At 300 the text is already past the limit of 200, so the typed letter is refused.
        typeText(target, QStringLiteral("y"));
        QCOMPARE(target->text(), longText);
        // Deleting must work although the 299 characters left are still over the limit.
        QTest::keyClick(target, Qt::Key_Backspace);
        QCOMPARE(target->text().size(), 299);
    }
};

QTEST_MAIN(KeyFilterTest)
#include "key_filter_test.moc"
