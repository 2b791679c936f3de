// The help items and the about window shown from the menu.
#include <QLabel>
#include <QTimer>

#include "about/about_window.h"
#include "gui_support.h"

class AboutTest : public QObject {
    Q_OBJECT
    std::unique_ptr<WindowFixture> f;

private slots:
    void init() {
        f = std::make_unique<WindowFixture>();
        f->start({QStringLiteral("-n")});
        f->showActive();
    }
    void cleanup() { f.reset(); }

    void helpFiles_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("file");
        QTest::newRow("Verzování") << "mmNapVerzovani"
                                   << "verze.txt";
        QTest::newRow("Nápověda") << "mmNapNapoveda"
                                  << "napoveda.txt";
    }
    void helpFiles() {
        QFETCH(QString, action);
        QFETCH(QString, file);
        f->window->findChild<QAction*>(action)->trigger();
        QCOMPARE(f->opened.size(), 1);
        QCOMPARE(f->opened[0].fileName(), file);
        QVERIFY(f->messages.isEmpty());
    }

    // Every showing is a new window with the version set and the links plain.
    void aboutWindowEveryTime() {
        for (int showing = 0; showing < 2; ++showing) {
            QString version;
            bool plain = false;
            bool owned = false;
            QTimer::singleShot(0, this, [&] {
                auto* about = dynamic_cast<kalupa::AboutWindow*>(QApplication::activeModalWidget());
                if (about == nullptr) {
                    return;
                }
                version = about->version->text();
                plain = !about->mailLink->font().underline() && !about->webLink->font().underline();
                owned = about->parent() == f->window.get();
                about->hoverMail();  // underlined in this showing only
                about->accept();
            });
            f->window->findChild<QAction*>("mmNapOprogramu")->trigger();
            QCOMPARE(version, QString::fromLatin1(versionLine()));
            QVERIFY(plain);
            QVERIFY(owned);
            for (QObject* child : f->window->children()) {
                QVERIFY(dynamic_cast<kalupa::AboutWindow*>(child) == nullptr);
            }
        }
    }
};

QTEST_MAIN(AboutTest)
#include "about_test.moc"
