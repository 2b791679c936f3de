#include "files/shell_open.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QStandardPaths>
#include <QTimer>
#include <utility>
#include <vector>

extern char** environ;

namespace kalupa {
namespace {

std::function<void(const QUrl&)>& Recorder() {
    static std::function<void(const QUrl&)> recorder;
    return recorder;
}

QString& Opener() {
    static QString opener;
    return opener;
}

int& Running() {
    static int running = 0;
    return running;
}

// How often an opener's end is looked for: soon enough for a message to
// follow a failure at once, cheap while a browser runs for hours.
constexpr int kPollMilliseconds = 100;

// Waits for one opener without blocking the event loop, then reports a
// failure. Lives until the opener has ended, or the application does.
class OpenerWatch : public QObject {
public:
    OpenerWatch(pid_t pid, QString program, std::function<void(const QString&)> failed)
        : QObject(QCoreApplication::instance()),
          pid_(pid),
          program_(std::move(program)),
          failed_(std::move(failed)) {
        ++Running();
        connect(&timer_, &QTimer::timeout, this, [this] { poll(); });
        timer_.start(kPollMilliseconds);
    }
    ~OpenerWatch() override { --Running(); }

private:
    void poll() {
        int status = 0;
        const pid_t done = ::waitpid(pid_, &status, WNOHANG);
        if (done == 0) {
            return;
        }
        timer_.stop();
        QString reason;
        if (done < 0) {
            reason.clear();  // reaped elsewhere: nothing to tell
        } else if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
            reason =
                QString::fromUtf8("%1 skončil s kódem %2").arg(program_).arg(WEXITSTATUS(status));
        } else if (WIFSIGNALED(status)) {
            reason =
                QString::fromUtf8("%1 skončil signálem %2").arg(program_).arg(WTERMSIG(status));
        }
        if (!reason.isEmpty() && failed_) {
            failed_(reason);
        }
        deleteLater();
    }

    pid_t pid_;
    QString program_;
    std::function<void(const QString&)> failed_;
    QTimer timer_;
};

// Calls `failed` from the event loop, as a failure found later would be.
void failLater(const std::function<void(const QString&)>& failed, const QString& reason) {
    if (failed) {
        QTimer::singleShot(0, QCoreApplication::instance(), [failed, reason] { failed(reason); });
    }
}

}  // namespace

void ShellOpen(const QUrl& url, std::function<void(const QString& reason)> failed) {
    if (const auto& recorder = Recorder()) {
        recorder(url);
        return;
    }
    const QString name = Opener().isEmpty() ? QStringLiteral("xdg-open") : Opener();
    const QString program = QStandardPaths::findExecutable(name);
    if (program.isEmpty()) {
        // No xdg-open: Qt's own choice of a launcher, which says only whether
        // it started one.
        if (!QDesktopServices::openUrl(url)) {
            failLater(failed, QString::fromUtf8("program pro otevření nebyl nalezen"));
        }
        return;
    }
    // Started as Qt starts it, with the encoded URL, but as a child of ours
    // whose end is seen; it is never waited for in a way that blocks, and a
    // window that closes leaves it running.
    const QByteArray path = QFile::encodeName(program);
    QByteArray argument = url.toEncoded();
    std::vector<char*> argv = {const_cast<char*>(path.constData()), argument.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    const int error =
        ::posix_spawn(&pid, path.constData(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        failLater(failed, QString::fromUtf8("%1 nelze spustit").arg(name));
        return;
    }
    new OpenerWatch(pid, name, std::move(failed));
}

void SetShellOpenRecorder(std::function<void(const QUrl&)> recorder) {
    Recorder() = std::move(recorder);
}

void SetShellOpener(const QString& program) {
    Opener() = program;
}

int ShellOpensRunning() {
    return Running();
}

}  // namespace kalupa
