// The undo history: every command that changes the input, the cells or the
// settings is one step, undone by "Zpět" (Ctrl+Z) and done again by "Znovu"
// (Ctrl+Shift+Z), and a text kept by many steps is held once.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTimer>
#include <QUndoStack>
#include <functional>

#include "app/table_options_dialog.h"
#include "gui_support.h"

using Command = std::function<void(WindowFixture&)>;
Q_DECLARE_METATYPE(Command)

class HistoryTest : public QObject {
    Q_OBJECT
    std::unique_ptr<WindowFixture> f;

    QUndoStack* history() const { return f->window->undoHistory(); }

    // What a step may change, as one text to compare: the input, every cell,
    // the alignment codes, the header rows and two settings the commands set.
    QString state() const {
        const kalupa::Document& document = f->window->document();
        QString out = QString::fromStdString(f->window->inputBytes()) + QStringLiteral("|");
        for (int r = 1; r <= document.rowCount(); ++r) {
            for (int c = 1; c <= document.columnCount(); ++c) {
                out += kalupa::toQString(document.cellText(c, r)) + QLatin1Char(',');
            }
            out += QLatin1Char(';');
        }
        out += QStringLiteral("|") + QString::fromStdString(document.cells().columnAlignment) +
               QStringLiteral("|") + QString::fromStdString(document.headerRowsText()) +
               QStringLiteral("|") + kalupa::toQString(document.settings().caption) +
               QStringLiteral("|") + QString::number(document.settings().mergeCells);
        return out;
    }

    static void answerOptionsDialog(QObject* context, const QString& caption) {
        QTimer::singleShot(0, context, [caption] {
            auto* dialog =
                dynamic_cast<kalupa::TableOptionsDialog*>(QApplication::activeModalWidget());
            if (dialog != nullptr) {
                dialog->findChild<QLineEdit*>("eTitulek")->setText(caption);
                dialog->accept();
            }
        });
    }

private slots:
    void init() {
        f = std::make_unique<WindowFixture>();
        f->start({QStringLiteral("-n")});
        f->window->setInputBytes("a\tb\r\nc\td\r\n");
        f->window->convertToCells();
        f->window->selectCell(2, 1);
        f->window->setInputBytes("typed by hand\r\n");
    }
    void cleanup() { f.reset(); }

    void eachCommandIsOneStep_data() {
        QTest::addColumn<Command>("prepare");  // by hand, before the command
        QTest::addColumn<Command>("command");
        const Command nothing = [](WindowFixture&) {};
        const auto write = [](const QString& path, const QByteArray& bytes) {
            writeAll(path, bytes);
            return path;
        };
        QTest::newRow("F5 over typed input") << nothing << Command([](WindowFixture& w) {
            QApplication::clipboard()->setText(QStringLiteral("x\ty\r\n"));
            w.action("meVlozit")->trigger();
        });
        QTest::newRow("Ctrl+O of a page") << nothing << Command([write](WindowFixture& w) {
            // The page's merged cells and caption go into the settings.
            kalupa::FileDialog::setNextFileName(
                write(w.path(QStringLiteral("t.htm")),
                      "<table><caption>Ceny</caption><tr><td colspan=2>m</td></tr></table>"));
            w.action("mmSouOtevrit")->trigger();
        });
        QTest::newRow("F6 over edited cells") << Command([](WindowFixture& w) {
            auto* grid = w.child<QTableView>("sgBunky");
            grid->model()->setData(grid->model()->index(0, 0), QStringLiteral("edited"));
            w.window->setInputBytes("1\t2\t3\r\n");
        }) << Command([](WindowFixture& w) { w.action("meKonDoBunek")->trigger(); });
        QTest::newRow("cell edit") << nothing << Command([](WindowFixture& w) {
            auto* grid = w.child<QTableView>("sgBunky");
            grid->model()->setData(grid->model()->index(1, 0), QStringLiteral("edited"));
        });
        QTest::newRow("alignment")
            << nothing << Command([](WindowFixture& w) { w.button("rbP")->click(); });
        QTest::newRow("Obrátit řádky")
            << nothing << Command([](WindowFixture& w) { w.action("mmBunRadky")->trigger(); });
        QTest::newRow("Obrátit sloupce")
            << nothing << Command([](WindowFixture& w) { w.action("mmBunSloupce")->trigger(); });
        QTest::newRow("Transponovat")
            << nothing << Command([](WindowFixture& w) { w.action("mmBunSikmo")->trigger(); });
        QTest::newRow("Možnosti tabulky") << nothing << Command([](WindowFixture& w) {
            answerOptionsDialog(w.window.get(), QStringLiteral("Titulek"));
            w.action("mmSouMoznosti")->trigger();
        });
        QTest::newRow("Výchozí parametry") << Command([](WindowFixture& w) {
            w.window->document().setText(kalupa::Setting(kalupa::SettingKey::headerRows), "2");
            w.window->document().setText(kalupa::Setting(kalupa::SettingKey::caption), "Ceny");
        }) << Command([](WindowFixture& w) { w.action("mmSouVychoziParametry")->trigger(); });
    }
    void eachCommandIsOneStep() {
        QFETCH(Command, prepare);
        QFETCH(Command, command);
        QAction* undo = f->action("mmUprZpet");
        QAction* redo = f->action("mmUprZnovu");
        // A change made outside a command is part of the state a step keeps.
        prepare(*f);
        const int steps = history()->count();
        const QString before = state();
        command(*f);
        const QString after = state();
        QVERIFY2(after != before, qPrintable(before));
        QCOMPARE(history()->count(), steps + 1);
        QVERIFY(undo->isEnabled());
        undo->trigger();
        QCOMPARE(state(), before);
        QVERIFY(redo->isEnabled());
        redo->trigger();
        QCOMPARE(state(), after);
        undo->trigger();
        redo->trigger();
        QCOMPARE(state(), after);
    }

    void defaultParametersUndoToTheValuesBefore() {
        f->window->document().setText(kalupa::Setting(kalupa::SettingKey::headerRows), "2");
        f->window->document().setText(kalupa::Setting(kalupa::SettingKey::caption), "Ceny");
        f->action("mmSouVychoziParametry")->trigger();
        QCOMPARE(f->window->document().headerRowsText(), std::string("1"));
        QVERIFY(f->window->document().settings().caption.empty());
        // The cells stay: the table's size is no parameter the defaults reset.
        QCOMPARE(f->window->document().rowCount(), 2);
        f->action("mmUprZpet")->trigger();
        QCOMPARE(f->window->document().headerRowsText(), std::string("2"));
        QCOMPARE(f->window->document().settings().caption, std::string("Ceny"));
    }

    // The paste that replaced typed input: Ctrl+Z in the input brings the
    // typing back, though the input's own undo was cleared by the paste.
    void ctrlZInTheInputUndoesAPaste() {
        f->showActive();
        auto* input = f->child<QPlainTextEdit>("memoVstup");
        input->setFocus();
        input->moveCursor(QTextCursor::End);
        typeText(input, QStringLiteral("more"));
        QCOMPARE(f->window->inputBytes(), std::string("typed by hand\r\nmore"));
        QApplication::clipboard()->setText(QStringLiteral("pasted"));
        QTest::keyClick(input, Qt::Key_F5);
        QCOMPARE(f->window->inputBytes(), std::string("pasted"));
        QTRY_VERIFY(input->hasFocus());
        QTest::keyClick(input, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(f->window->inputBytes(), std::string("typed by hand\r\nmore"));
        // Now the input's own undo has nothing; typing again is its own.
        input->moveCursor(QTextCursor::End);
        typeText(input, QStringLiteral("!"));
        QTest::keyClick(input, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(f->window->inputBytes(), std::string("typed by hand\r\nmore"));
        QTest::keyClick(input, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(f->window->inputBytes(), std::string("typed by hand\r\nmore!"));
    }

    void atLeastFiftySteps() {
        for (int i = 0; i < 60; ++i) {
            f->action("mmBunRadky")->trigger();
            f->window->document().setCellText(1, 1, std::to_string(i));
        }
        int undone = 0;
        while (history()->canUndo()) {
            history()->undo();
            ++undone;
        }
        QVERIFY2(undone >= 50, qPrintable(QString::number(undone)));
    }

    // Steps share what they leave alone: five commands over a large input
    // and a large table keep each text once, and an undo brings back the very
    // text that was kept.
    void aLargeTextIsKeptOnce() {
        std::string large;
        for (int r = 0; r < 20000; ++r) {
            large += "row " + std::to_string(r) + "\tvalue\r\n";
        }
        f->window->setInputBytes(large);
        f->action("meKonDoBunek")->trigger();
        for (const char* item : {"mmBunRadky", "mmBunSloupce", "mmBunRadky"}) {
            f->action(item)->trigger();
        }
        QApplication::clipboard()->setText(QStringLiteral("small"));
        f->action("meVlozit")->trigger();
        const auto* first = static_cast<const kalupa::UndoStep*>(history()->command(1));
        const auto* last = static_cast<const kalupa::UndoStep*>(history()->command(5));
        QVERIFY(first != nullptr && last != nullptr);
        // The large input, the same text in each step up to the paste.
        for (int i = 1; i <= 5; ++i) {
            const auto* step = static_cast<const kalupa::UndoStep*>(history()->command(i));
            QCOMPARE(step->before().input, first->before().input);
        }
        QCOMPARE(first->before().input->size(), large.size() - 20000);
        // The table the paste left alone is the one the last reversal made.
        const auto* reversal = static_cast<const kalupa::UndoStep*>(history()->command(4));
        QCOMPARE(last->after().document.cells, reversal->after().document.cells);
        QCOMPARE(last->before().document.settings, last->after().document.settings);
        history()->undo();
        QCOMPARE(f->window->inputBytes(), large);
    }

    // Nothing is a step that changes nothing: a cancelled dialog, a refused
    // alignment, an edit that writes the text a cell has.
    void nothingChangedIsNoStep() {
        const int steps = history()->count();
        kalupa::FileDialog::setNextFileName(QString());
        f->action("mmSouOtevrit")->trigger();
        QTimer::singleShot(0, this, [] {
            if (QWidget* dialog = QApplication::activeModalWidget()) {
                static_cast<QDialog*>(dialog)->reject();
            }
        });
        f->action("mmSouMoznosti")->trigger();
        auto* grid = f->child<QTableView>("sgBunky");
        grid->model()->setData(grid->model()->index(0, 0), QStringLiteral("a"));
        QCOMPARE(history()->count(), steps);
    }
};

QTEST_MAIN(HistoryTest)
#include "history_test.moc"
