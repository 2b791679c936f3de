#include "app/quit_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QSessionManager>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>

namespace kalupa {
namespace {

constexpr int kQuitSignals[] = {SIGTERM, SIGHUP};

// The handler only writes a byte into the pipe; the event loop reads it.
int quitPipe[2] = {-1, -1};

void onQuitSignal(int /*signal*/) {
    // write() may be called in a signal handler, Qt functions may not. errno is put back so that
    // the interrupted code does not see the value write() left.
    const int saved = errno;
    const char byte = 1;
    static_cast<void>(::write(quitPipe[1], &byte, 1));
    errno = saved;
}

// The window a quit request closes, once there is one; a request that came
// before it closes it as soon as it is given.
QPointer<QWidget> quitWindow;
std::function<void()> closeQuitWindow;
bool quitAsked = false;
QSocketNotifier* watcher = nullptr;
// The signals keep their default action (EndAtOnceOnQuitSignals).
bool endAtOnce = false;

void restoreDefaults() {
    for (const int signal : kQuitSignals) {
        std::signal(signal, SIG_DFL);
    }
}

void installHandlers() {
    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kQuitSignals) {
        ::sigaction(signal, &action, nullptr);
    }
}

void quitRequested() {
    // A modal box or dialog open now would outlive the window and keep the
    // program running: each goes first, as its Cancel or close button would.
    while (QWidget* modal = QApplication::activeModalWidget()) {
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->reject();
        } else {
            modal->close();
        }
        if (QApplication::activeModalWidget() == modal) {
            break;  // it refused: the window closes all the same
        }
    }
    if (quitWindow != nullptr) {
        if (closeQuitWindow) {
            closeQuitWindow();
        } else {
            quitWindow->close();
        }
    } else {
        quitAsked = true;
    }
}

}  // namespace

void WatchQuitRequests() {
    if (watcher != nullptr) {
        return;
    }
    if (quitPipe[0] < 0 && ::pipe2(quitPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        quitPipe[0] = quitPipe[1] = -1;
        return;
    }
    watcher = new QSocketNotifier(quitPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(watcher, &QSocketNotifier::activated, [] {
        char bytes[16];
        while (::read(quitPipe[0], bytes, sizeof bytes) > 0) {
        }
        quitRequested();
    });
    QObject::connect(watcher, &QObject::destroyed, [] {
        watcher = nullptr;
        restoreDefaults();
    });
    if (!endAtOnce) {
        installHandlers();
    }
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QObject::connect(
            app, &QGuiApplication::commitDataRequest, watcher,
            [](QSessionManager&) { quitRequested(); }, Qt::DirectConnection);
    }
}

void EndAtOnceOnQuitSignals(bool atOnce) {
    endAtOnce = atOnce;
    if (atOnce) {
        restoreDefaults();
    } else if (watcher != nullptr) {
        installHandlers();
    }
}

bool CloseOnQuitRequests(QWidget* window, std::function<void()> close) {
    WatchQuitRequests();
    quitWindow = window;
    closeQuitWindow = std::move(close);
    // Once the window is gone, the signals' default actions are back.
    QObject::connect(window, &QObject::destroyed, [] {
        delete watcher;
        quitAsked = false;
        closeQuitWindow = nullptr;
    });
    const bool asked = quitAsked;
    quitAsked = false;
    return asked;
}

}  // namespace kalupa
