#include "app/clipboard_handoff.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace {

constexpr const char* kServerVariable = "KALUPA_CLIPBOARD_SERVER";

// How long the ending program waits at most for the server to report that it
// owns the clipboard; a server that fails ends at once, which ends the wait.
constexpr int kTakeOverWaitMs = 5000;

constexpr const char* kReadyVariable = "KALUPA_CLIPBOARD_READY_FD";

constexpr std::string_view kFilePrefix = "kalupa-clipboard-";

// Reads the handed-over text and removes its file; only a file that looks like
// one this program wrote: a regular file of this user's that nobody else can
// read, named with the prefix.
bool ReadAndRemove(const std::string& path, QByteArray& content) {
    const std::size_t slash = path.rfind('/');
    const std::string_view name =
        std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1);
    if (!name.starts_with(kFilePrefix)) {
        return false;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
        (st.st_mode & 077) != 0) {
        ::close(fd);
        return false;
    }
    ::unlink(path.c_str());
    content.reserve(static_cast<qsizetype>(st.st_size));
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            ::close(fd);
            return false;
        }
        if (n == 0) {
            break;
        }
        content.append(buffer, static_cast<qsizetype>(n));
    }
    ::close(fd);
    return true;
}

// A new file readable by this user only, holding `content`; "" on failure.
std::string WritePrivateFile(const QByteArray& content) {
    std::string pattern = QFile::encodeName(QDir::tempPath()).toStdString() + "/" +
                          std::string(kFilePrefix) + "XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);  // mode 0600
    if (fd < 0) {
        return {};
    }
    const std::string path(name.data());
    const char* p = content.constData();
    auto left = static_cast<std::size_t>(content.size());
    bool ok = true;
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            ok = false;
            break;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0 || !ok) {
        ::unlink(path.c_str());
        return {};
    }
    return path;
}

// Starts the executable again as a clipboard server, detached: in a session of
// its own, its parent already gone, standard streams on /dev/null. Returns once
// the server owns the clipboard or has ended; false when it could not start.
bool StartServer(const std::string& file, bool forceXcb) {
    const QByteArray program = QFile::encodeName(QCoreApplication::applicationFilePath());
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) {
        return false;
    }
    // Everything the child needs is made before fork: after it only
    // async-signal-safe calls run.
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string_view entry(*e);
        if (entry.starts_with(std::string(kServerVariable) + "=") ||
            entry.starts_with(std::string(kReadyVariable) + "=") ||
            (forceXcb && entry.starts_with("QT_QPA_PLATFORM="))) {
            continue;
        }
        env.emplace_back(entry);
    }
    env.push_back(std::string(kServerVariable) + "=" + file);
    env.push_back(std::string(kReadyVariable) + "=" + std::to_string(ready[1]));
    if (forceXcb) {
        env.emplace_back("QT_QPA_PLATFORM=xcb");
    }
    std::vector<char*> envp;
    for (std::string& entry : env) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    std::vector<char> path(program.begin(), program.end());
    path.push_back('\0');
    char* argv[] = {path.data(), nullptr};

    const pid_t child = ::fork();
    if (child < 0) {
        ::close(ready[0]);
        ::close(ready[1]);
        return false;
    }
    if (child == 0) {
        ::setsid();
        if (::fork() != 0) {
            ::_exit(0);  // the server is adopted and never waited for here
        }
        const int null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
            ::dup2(null, 0);
            ::dup2(null, 1);
            ::dup2(null, 2);
        }
        ::chdir("/");
        ::fcntl(ready[1], F_SETFD, 0);  // the report pipe survives exec
        ::execve(path.data(), argv, envp.data());
        ::_exit(127);
    }
    ::close(ready[1]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    pollfd wait{ready[0], POLLIN, 0};
    while (::poll(&wait, 1, kTakeOverWaitMs) < 0 && errno == EINTR) {
    }
    ::close(ready[0]);
    return true;
}

}  // namespace

int RunClipboardServerIfAsked(int argc, char** argv) {
    const char* variable = std::getenv(kServerVariable);
    if (variable == nullptr || variable[0] == '\0') {
        return -1;
    }
    const std::string path(variable);
    int readyFd = -1;
    if (const char* ready = std::getenv(kReadyVariable)) {
        readyFd = std::atoi(ready);
    }
    // Programs started from here are no servers.
    ::unsetenv(kServerVariable);
    ::unsetenv(kReadyVariable);
    if (readyFd > 2) {
        ::fcntl(readyFd, F_SETFD, FD_CLOEXEC);
    }

    QByteArray utf8;
    if (!ReadAndRemove(path, utf8)) {
        return 1;
    }
    QGuiApplication app(argc, argv);
    QClipboard* clipboard = QGuiApplication::clipboard();
    // The text is held once, as the UTF-8 bytes the requests are answered
    // with; a QString would hold it twice more.
    auto* data = new QMimeData;
    data->setData(QStringLiteral("text/plain;charset=utf-8"), utf8);
    data->setData(QStringLiteral("text/plain"), utf8);
    utf8 = QByteArray();
    clipboard->setMimeData(data);
    if (!clipboard->ownsClipboard()) {
        return 0;  // ending closes the pipe: the waiting program goes on
    }
    if (readyFd > 2) {
        static_cast<void>(::write(readyFd, "1", 1));
        ::close(readyFd);
    }
    QObject::connect(clipboard, &QClipboard::changed, &app, [clipboard](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard && !clipboard->ownsClipboard()) {
            QCoreApplication::quit();
        }
    });
    return app.exec();
}

void HandOffClipboardIfOwned() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        return;
    }
    // A Wayland client cannot take the clipboard without a focused window; the
    // server then serves the X clipboard, which the compositor passes on.
    const QString platform = QGuiApplication::platformName();
    const bool wayland = platform.startsWith(QLatin1String("wayland"));
    if (platform != QLatin1String("xcb") && !(wayland && !qEnvironmentVariableIsEmpty("DISPLAY"))) {
        return;
    }
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard->ownsClipboard()) {
        return;
    }
    const std::string file = WritePrivateFile(clipboard->text().toUtf8());
    if (file.empty()) {
        return;
    }
    if (!StartServer(file, wayland)) {
        ::unlink(file.c_str());
    }
}
