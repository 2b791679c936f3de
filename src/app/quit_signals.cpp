#include "app/quit_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QGuiApplication>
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
    const int saved = errno;
    const char byte = 1;
    static_cast<void>(::write(quitPipe[1], &byte, 1));
    errno = saved;
}

// Watches the pipe; gone with the window, when it gives the signals back.
class QuitSignalWatcher : public QSocketNotifier {
public:
    QuitSignalWatcher(QWidget* window, const std::function<void()>& close)
        : QSocketNotifier(quitPipe[0], QSocketNotifier::Read, window) {
        connect(this, &QSocketNotifier::activated, window, [close] {
            char bytes[16];
            while (::read(quitPipe[0], bytes, sizeof bytes) > 0) {
            }
            close();
        });
    }
    ~QuitSignalWatcher() override {
        for (const int signal : kQuitSignals) {
            std::signal(signal, SIG_DFL);
        }
    }
};

}  // namespace

void CloseOnQuitRequests(QWidget* window, std::function<void()> close) {
    if (!close) {
        close = [window] { window->close(); };
    }
    if (quitPipe[0] < 0 && ::pipe2(quitPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        quitPipe[0] = quitPipe[1] = -1;
    }
    if (quitPipe[0] >= 0) {
        new QuitSignalWatcher(window, close);
        struct sigaction action {};
        action.sa_handler = onQuitSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (const int signal : kQuitSignals) {
            ::sigaction(signal, &action, nullptr);
        }
    }
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QObject::connect(
            app, &QGuiApplication::commitDataRequest, window,
            [close](QSessionManager&) { close(); }, Qt::DirectConnection);
    }
}

}  // namespace kalupa
