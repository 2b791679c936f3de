#include "app/start_up.h"

#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/message_box.h"
#include "app/qt_translations.h"
#include "app/quit_signals.h"
#include "app/terminal_message.h"
#include "clipboard/clipboard_handoff.h"
#include "clipboard/system_clipboard.h"
#include "platform/error.h"
#include "qt_text/qt_text.h"
#include "state/command_line.h"
#include "state/product.h"
#include "state/settings_location.h"

namespace kalupa {
namespace {

// The application icon of the desktop entry, also on every window; the
// theme's copy wins where one is installed.
void SetApplicationIcon() {
    QIcon own;
    // The resources hold one PNG a size, named by its size ("48.png"); the
    // window system takes them smallest first.
    const QDir folder(QStringLiteral(":/kalupa/icons"));
    QList<int> sizes;
    for (const QString& png : folder.entryList()) {
        sizes << QFileInfo(png).baseName().toInt();
    }
    std::sort(sizes.begin(), sizes.end());
    for (const int size : sizes) {
        own.addFile(folder.filePath(QStringLiteral("%1.png").arg(size)), QSize(size, size));
    }
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("kalupa"), own));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kApplicationId));
}

}  // namespace

namespace {

bool BatchModeAsked(int argc, char** argv) {
    AppState state;
    ReadCommandLine(std::vector<std::string>(argv + 1, argv + argc), state);
    return state.doAllAndClose;
}

}  // namespace

int RunKalupa(int argc, char** argv) {
    // --help and --version answer on the terminal, before anything else starts.
    if (const char* info = CommandLineInfo(
            std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc), MessageLanguage())) {
        std::fputs(info, stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    const int served = RunClipboardServerIfAsked(argc, argv);
    if (served >= 0) {
        return served;
    }
    const bool batch = BatchModeAsked(argc, argv);
    // Without a display Qt would abort with a page of advice; one line says it.
    const PlatformChoice choice = ChoosePlatform();
    if (!choice.error.empty()) {
        PrintToTerminal(std::string(batch ? "Schránku nelze přečíst" : "Okno nelze otevřít") +
                        ": " + choice.error + ".");
        return 1;
    }
    // The choice goes to Qt as -platform, which Qt takes off the arguments, so
    // programs started from here still make their own.
    std::vector<char*> args(argv, argv + argc);
    std::string platformOption = "-platform";
    std::string platform = choice.platform;
    if (!platform.empty()) {
        args.insert(args.begin() + 1, {platformOption.data(), platform.data()});
    }
    args.push_back(nullptr);
    int count = static_cast<int>(args.size()) - 1;

    QApplication app(count, args.data());
    // The batch mode is ended by a signal at once until it has set the
    // clipboard: nothing it does meanwhile may outlast the request, and
    // nothing is to be kept (the window saves its parameters only after).
    EndAtOnceOnQuitSignals(batch);
    WatchQuitRequests();
    SetApplicationIcon();
    ReleasePlatformProbe();
    InstallQtTranslations(app);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    int code = 0;
    try {
        // The window reads and writes its parameter file in the settings
        // folder: its own folder for a portable copy, else the user's.
        const QByteArray programDir =
            QFile::encodeName(QCoreApplication::applicationDirPath() + QStringLiteral("/"));
        const QString settingsDir =
            QFile::decodeName(SettingsDir(programDir.toStdString()).c_str());
        auto window = std::make_unique<MainWindow>(settingsDir, arguments);
        const bool quitAlready =
            CloseOnQuitRequests(window.get(), [w = window.get()] { w->closeUnasked(); });
        KeepClipboardThroughClose(window.get());
        if (quitAlready) {
            window->closeUnasked();  // a quit request during the start-up's box
        } else {
            window->show();
            QApplication::exec();
        }
        code = window->exitCode();
    } catch (const std::exception& error) {
        MessageBox::show(nullptr, toDisplayQString(UserMessage(error)));
    }
    // A close from the window has handed the text over already, or said why it
    // could not; a quit request has not.
    const std::string handOff = HandOffClipboardIfOwned();
    if (!handOff.empty()) {
        const std::string cut = ClipboardLeftCut();
        PrintToTerminal("Schránku nelze předat: " + handOff + (cut.empty() ? "" : "; " + cut) +
                        ".");
        code = code == 0 ? 1 : code;
    }
    // Qt's Wayland client (6.4) can deadlock while it takes its connection
    // down: its event thread waits in wl_display_read_events for a read the
    // main thread no longer makes, and the main thread waits for that thread.
    // Everything is saved and handed over by now, so the program ends without
    // that teardown.
    if (CurrentPlatformClipboard().teardownMayHang()) {
        std::fflush(nullptr);
        ::_exit(code);
    }
    return code;
}

}  // namespace kalupa
