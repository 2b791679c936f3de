#include "clipboard/clipboard_handoff.h"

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
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clipboard/wayland/wayland_clipboard.h"
#include "platform/file_handle.h"
#include "platform/path.h"

extern char** environ;

namespace kalupa {
namespace {

constexpr const char* kServerVariable = "KALUPA_CLIPBOARD_SERVER";

// How long the program waits at most for the server to report that it owns the
// clipboard; a server that fails reports why, which ends the wait. A Wayland
// server may wait a few seconds for the focus and the compositor's answer.
constexpr int kTakeOverWaitMs = 10000;

constexpr const char* kReadyVariable = "KALUPA_CLIPBOARD_READY_FD";

constexpr std::string_view kFilePrefix = "kalupa-clipboard-";

// The executable as it was at start, kept open so that the server can be
// started from it even after an upgrade replaced or moved the file.
int executableAtStart = -1;

// Reads the handed-over text and removes its file; only a file that looks like
// one this program wrote: a regular file of this user's that nobody else can
// read, named with the prefix.
bool ReadAndRemove(const std::string& path, std::string& content) {
    if (!ExtractFileName(path).starts_with(kFilePrefix)) {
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
    SystemError error;
    const bool read = ReadAll(fd, content, error);
    FileClose(fd);
    return read;
}

// A new file readable by this user only, holding `content`; "" on failure.
std::string WritePrivateFile(const QByteArray& content) {
    const std::string prefix =
        QFile::encodeName(QDir::tempPath()).toStdString() + "/" + std::string(kFilePrefix);
    std::string path;
    const int fd = FileCreateUnique(prefix, path);  // mode 0600
    if (fd < 0) {
        return {};
    }
    const bool ok = FileWriteAll(fd, content.constData(), static_cast<std::size_t>(content.size()));
    if (!FileClose(fd) || !ok) {
        ::unlink(path.c_str());
        return {};
    }
    return path;
}

// What a server reports on its pipe: kOwned once it owns the clipboard, else
// why it could not.
constexpr char kOwned = '1';

void Report(int fd, std::string_view report) {
    if (fd > 2) {
        static_cast<void>(::write(fd, report.data(), report.size()));
        ::close(fd);
    }
}

// The server's report, read until the server closes its end or the wait is
// over: "" once the server owns the clipboard, else why it does not.
std::string AwaitReport(int fd) {
    std::string report;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kTakeOverWaitMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        pollfd wait{fd, POLLIN, 0};
        const int ready = left > 0 ? ::poll(&wait, 1, static_cast<int>(left)) : 0;
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            return report.empty() ? "program na pozadí neodpověděl včas" : report;
        }
        char chunk[256];
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0 || report.size() > 4096) {
            break;
        }
        report.append(chunk, static_cast<std::size_t>(n));
    }
    if (!report.empty() && report.front() == kOwned) {
        return {};
    }
    return report.empty() ? "program na pozadí skončil, aniž převzal schránku" : report;
}

// Starts the executable again as a clipboard server for `platform` ("xcb" or
// "wayland"), detached: in a session of its own, its parent already gone,
// standard streams on /dev/null. Returns once the server owns the clipboard
// ("") or has given up (why).
std::string StartServer(const std::string& file, const std::string& platform) {
    const QByteArray program = QFile::encodeName(QCoreApplication::applicationFilePath());
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) {
        return "nelze vytvořit rouru";
    }
    // Everything the child needs is made before fork: after it only
    // async-signal-safe calls run.
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string_view entry(*e);
        if (entry.starts_with(std::string(kServerVariable) + "=") ||
            entry.starts_with(std::string(kReadyVariable) + "=") ||
            entry.starts_with("QT_QPA_PLATFORM=")) {
            continue;
        }
        env.emplace_back(entry);
    }
    env.push_back(std::string(kServerVariable) + "=" + file);
    env.push_back(std::string(kReadyVariable) + "=" + std::to_string(ready[1]));
    env.push_back("QT_QPA_PLATFORM=" + platform);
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
        return "nelze spustit program na pozadí";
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
        if (executableAtStart >= 0) {
            ::fexecve(executableAtStart, argv, envp.data());
        }
        ::execve(path.data(), argv, envp.data());
        constexpr std::string_view kNotStarted = "program nelze znovu spustit";
        static_cast<void>(::write(ready[1], kNotStarted.data(), kNotStarted.size()));
        ::_exit(127);
    }
    ::close(ready[1]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    std::string report = AwaitReport(ready[0]);
    ::close(ready[0]);
    return report;
}

// The platform whose clipboard a server can keep: "" where the clipboard
// outlives its owner (offscreen and other platforms).
std::string ServedPlatform() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        return {};
    }
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb")) {
        return "xcb";
    }
    if (platform.startsWith(QLatin1String("wayland"))) {
        return "wayland";
    }
    return {};
}

// The text the application owns on the clipboard, as UTF-8. The window's copy
// holds the markup as UTF-8 already; other text (a paste into a field, say) is
// converted.
QByteArray OwnedUtf8(QClipboard* clipboard) {
    const QMimeData* data = clipboard->mimeData();
    const QString kUtf8 = QStringLiteral("text/plain;charset=utf-8");
    if (data != nullptr && data->hasFormat(kUtf8)) {
        return data->data(kUtf8);
    }
    return clipboard->text().toUtf8();
}

// The text the application owned on the Wayland clipboard while its main
// window was closing, before the window went (see KeepClipboardThroughClose).
std::optional<QByteArray> ownedAtClose;

// Follows the clipboard from the main window's close request until the window
// is hidden: the text the application owns then is the one to hand over.
class ClipboardAtClose : public QObject {
public:
    explicit ClipboardAtClose(QObject* window) : QObject(window), window_(window) {
        window->installEventFilter(this);
        // A close that waits (a message box about the parameter file) may see
        // the clipboard change meanwhile; once the window is hidden, a loss is
        // the compositor's answer to the window's going.
        connect(QGuiApplication::clipboard(), &QClipboard::changed, this,
                [this](QClipboard::Mode mode) {
                    if (mode == QClipboard::Clipboard && closing_ && !hidden_) {
                        remember();
                    }
                });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Close) {
            closing_ = true;
            remember();
        } else if (watched == window_ &&
                   (event->type() == QEvent::Hide || event->type() == QEvent::Show)) {
            hidden_ = event->type() == QEvent::Hide;
        }
        return false;
    }

private:
    static void remember() {
        QClipboard* clipboard = QGuiApplication::clipboard();
        ownedAtClose.reset();
        if (clipboard->ownsClipboard()) {
            ownedAtClose = OwnedUtf8(clipboard);
        }
    }

    QObject* window_;
    bool closing_ = false;
    bool hidden_ = false;
};

std::string HandOff(const QByteArray& utf8, const std::string& platform) {
    const std::string file = WritePrivateFile(utf8);
    if (file.empty()) {
        return "nelze zapsat dočasný soubor";
    }
    std::string error = StartServer(file, platform);
    // A server that got as far as reading the file has removed it.
    ::unlink(file.c_str());
    return error;
}

}  // namespace

int RunClipboardServerIfAsked(int argc, char** argv) {
    const char* variable = std::getenv(kServerVariable);
    if (variable == nullptr || variable[0] == '\0') {
        executableAtStart = ::open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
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

    std::string utf8;
    if (!ReadAndRemove(path, utf8)) {
        Report(readyFd, "text pro schránku se nepodařilo předat");
        return 1;
    }
    if (const char* platform = std::getenv("QT_QPA_PLATFORM");
        platform != nullptr && std::string_view(platform) == "wayland") {
        WaylandClipboard wayland;
        if (!wayland.own(std::move(utf8))) {
            Report(readyFd, wayland.error());
            return 1;
        }
        Report(readyFd, std::string_view(&kOwned, 1));
        wayland.serve();
        return 0;
    }
    QGuiApplication app(argc, argv);
    QClipboard* clipboard = QGuiApplication::clipboard();
    // The text is held once, as the UTF-8 bytes the requests are answered
    // with; a QString would hold it twice more.
    QMimeData* data = nullptr;
    {
        const QByteArray bytes(utf8.data(), static_cast<qsizetype>(utf8.size()));
        std::string().swap(utf8);
        data = Utf8TextMimeData(bytes);
    }
    clipboard->setMimeData(data);
    if (!clipboard->ownsClipboard()) {
        Report(readyFd, "X server nepřijal nový obsah schránky");
        return 1;
    }
    Report(readyFd, std::string_view(&kOwned, 1));
    QObject::connect(clipboard, &QClipboard::changed, &app, [clipboard](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard && !clipboard->ownsClipboard()) {
            QCoreApplication::quit();
        }
    });
    return app.exec();
}

QMimeData* Utf8TextMimeData(const QByteArray& utf8) {
    auto* data = new QMimeData;
    data->setData(QStringLiteral("text/plain;charset=utf-8"), utf8);
    data->setData(QStringLiteral("text/plain"), utf8);
    return data;
}

std::string HandOffClipboardText(const QByteArray& utf8) {
    const std::string platform = ServedPlatform();
    if (platform.empty()) {
        QGuiApplication::clipboard()->setMimeData(Utf8TextMimeData(utf8));
        return {};
    }
    return HandOff(utf8, platform);
}

std::string HandOffClipboardIfOwned() {
    const std::string platform = ServedPlatform();
    if (platform.empty()) {
        return {};
    }
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard->ownsClipboard()) {
        return HandOff(OwnedUtf8(clipboard), platform);
    }
    // The clipboard that went with the window is still the application's.
    if (ownedAtClose) {
        return HandOff(*ownedAtClose, platform);
    }
    return {};
}

void KeepClipboardThroughClose(QObject* window) {
    if (ServedPlatform() == "wayland") {
        new ClipboardAtClose(window);
    }
}

}  // namespace kalupa
