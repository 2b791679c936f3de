#include "app/start_up.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QStringList>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "app/clipboard_handoff.h"
#include "app/form_Hlavni.h"
#include "app/message_box.h"
#include "commands/qt_text.h"
#include "state/command_line.h"
#include "state/settings_location.h"

namespace kalupa {
namespace {

// The application icon of the desktop entry, also on every window; the
// theme's copy wins where one is installed.
void SetApplicationIcon() {
    QIcon own;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        own.addFile(QStringLiteral(":/kalupa/icons/%1.png").arg(size), QSize(size, size));
    }
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("kalupa"), own));
    QGuiApplication::setDesktopFileName(QStringLiteral("com.example.kalupa"));
}

}  // namespace

int RunKalupa(int argc, char** argv) {
    // --help and --version answer on the terminal, before anything else starts.
    if (const char* info =
            CommandLineInfo(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc))) {
        std::fputs(info, stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    const int served = RunClipboardServerIfAsked(argc, argv);
    if (served >= 0) {
        return served;
    }
    QApplication app(argc, argv);
    SetApplicationIcon();
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    try {
        // The window reads and writes its parameter file in the settings
        // folder: its own folder for a portable copy, else the user's.
        const QByteArray programDir =
            QFile::encodeName(QCoreApplication::applicationDirPath() + QStringLiteral("/"));
        const QString settingsDir =
            QFile::decodeName(SettingsDir(programDir.toStdString()).c_str());
        auto window = std::make_unique<TformHlavni>(settingsDir, arguments);
        window->show();
        QApplication::exec();
    } catch (const std::exception& error) {
        MessageBox::show(nullptr, toQString(error.what()));
    }
    HandOffClipboardIfOwned();
    return 0;
}

}  // namespace kalupa
