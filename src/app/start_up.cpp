#include "app/start_up.h"

#include <QApplication>
#include <QStringList>
#include <exception>
#include <memory>

#include "app/clipboard_handoff.h"
#include "app/form_Hlavni.h"
#include "app/message_box.h"
#include "app/qt_translations.h"
#include "commands/qt_text.h"

namespace kalupa {

int RunKalupa(int argc, char** argv) {
    const int served = RunClipboardServerIfAsked(argc, argv);
    if (served >= 0) {
        return served;
    }
    QApplication app(argc, argv);
    InstallQtTranslations(app);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    try {
        auto window = std::make_unique<TformHlavni>(
            QCoreApplication::applicationDirPath() + QStringLiteral("/"), arguments);
        window->show();
        QApplication::exec();
    } catch (const std::exception& error) {
        MessageBox::show(nullptr, toQString(error.what()));
    }
    HandOffClipboardIfOwned();
    return 0;
}

}  // namespace kalupa
