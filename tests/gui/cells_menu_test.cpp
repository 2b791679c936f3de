// The Cells menu follows the tab the user chooses; commands that bring a tab to
// the front leave it as it is.
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>

#include "gui_support.h"

// Checks when the Cells menu is enabled, by changing tabs in two ways: as a user, through mouse
// and key events on the tab bar, and through the function key commands that bring a tab to the
// front. Each test starts with a new window, whose first tab is in front and whose menu is
// disabled.
class CellsMenuTest : public QObject {
    Q_OBJECT
    std::unique_ptr<WindowFixture> f;

    QTabWidget* pages() const { return f->child<QTabWidget>("pcKarty"); }
    bool menuEnabled() const { return f->window->cellsMenu()->menuAction()->isEnabled(); }
    void clickTab(int index) {
        QTabBar* bar = pages()->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    }

private slots:
    void init() {
        f = std::make_unique<WindowFixture>();
        f->start({QStringLiteral("-n")});
        f->showActive();
    }
    void cleanup() { f.reset(); }

    void clickingTabs_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("cells") << 1 << true;
        for (int tab : {2, 3, 4, 5, 6}) {
            QTest::addRow("tab %d", tab) << tab << false;
        }
    }
    // Tab 1 is clicked first, so each row starts from an enabled menu. With tab 3 the menu has to
    // go from enabled to disabled; with tab 1 the second click hits the tab already in front and
    // must change nothing.
    void clickingTabs() {
        QFETCH(int, tab);
        QFETCH(bool, enabled);
        QVERIFY(!menuEnabled());
        clickTab(1);
        QVERIFY(menuEnabled());
        clickTab(tab);
        QCOMPARE(pages()->currentIndex(), tab);
        QCOMPARE(menuEnabled(), enabled);
    }

    void keyboardTabChange() {
        QTabBar* bar = pages()->tabBar();
        bar->setFocus();
        QTest::keyClick(bar, Qt::Key_Right);
        QCOMPARE(pages()->currentIndex(), 1);
        QVERIFY(menuEnabled());
    }

    void commandsLeaveTheMenu() {
        f->window->setInputBytes("a\tb\r\n");
        // F6 shows the cells tab, yet the menu stays disabled because no tab was chosen by hand.
        QTest::keyClick(f->window.get(), Qt::Key_F6);
        QCOMPARE(pages()->currentWidget()->objectName(), QStringLiteral("tsBunky"));
        QVERIFY(!menuEnabled());

        // The cells tab is already in front after F6, so the test leaves it first to make the next
        // click a real change of tab.
        clickTab(0);
        clickTab(1);
        QVERIFY(menuEnabled());
        QTest::keyClick(f->window.get(), Qt::Key_F7);
        QCOMPARE(pages()->currentWidget()->objectName(), QStringLiteral("tsVystupText"));
        QVERIFY(menuEnabled());
        QTest::keyClick(f->window.get(), Qt::Key_F5);
        QCOMPARE(pages()->currentWidget()->objectName(), QStringLiteral("tsVstupText"));
        QVERIFY(menuEnabled());
    }
};

QTEST_MAIN(CellsMenuTest)
#include "cells_menu_test.moc"
