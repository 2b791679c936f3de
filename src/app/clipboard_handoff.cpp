#include "app/clipboard_handoff.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr const char* kServerVariable = "KALUPA_CLIPBOARD_SERVER";

// How long the ending program waits for the server to take the clipboard over
// before it gives up and ends anyway.
constexpr int kTakeOverWaitMs = 5000;

bool PlatformKeepsClipboardInOwner() {
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("xcb") || platform.startsWith(QLatin1String("wayland"));
}

bool ReadAndRemove(const std::string& path, std::string& content) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    ::unlink(path.c_str());
    if (fd < 0) {
        return false;
    }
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
        content.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return true;
}

// A new file readable by this user only, holding `content`; "" on failure.
std::string WritePrivateFile(const QByteArray& content) {
    std::string pattern = QDir::tempPath().toStdString() + "/kalupa-clipboard-XXXXXX";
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

}  // namespace

int RunClipboardServerIfAsked(int argc, char** argv) {
    const char* variable = std::getenv(kServerVariable);
    if (variable == nullptr || variable[0] == '\0') {
        return -1;
    }
    const std::string path(variable);
    ::unsetenv(kServerVariable);  // programs started from here are no servers

    std::string utf8;
    if (!ReadAndRemove(path, utf8)) {
        return 1;
    }
    QGuiApplication app(argc, argv);
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
    if (!clipboard->ownsClipboard()) {
        return 0;
    }
    QObject::connect(clipboard, &QClipboard::changed, &app, [clipboard](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard && !clipboard->ownsClipboard()) {
            QCoreApplication::quit();
        }
    });
    return app.exec();
}

void HandOffClipboardIfOwned() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr ||
        !PlatformKeepsClipboardInOwner()) {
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

    QProcess server;
    server.setProgram(QCoreApplication::applicationFilePath());
    server.setArguments({});
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kServerVariable), QString::fromStdString(file));
    server.setProcessEnvironment(environment);
    server.setStandardInputFile(QProcess::nullDevice());
    server.setStandardOutputFile(QProcess::nullDevice());
    server.setStandardErrorFile(QProcess::nullDevice());
    server.setWorkingDirectory(QStringLiteral("/"));

    QEventLoop loop;
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(clipboard, &QClipboard::changed, &loop, [&loop, clipboard](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard && !clipboard->ownsClipboard()) {
            loop.quit();
        }
    });
    if (!server.startDetached()) {
        ::unlink(file.c_str());
        return;
    }
    giveUp.start(kTakeOverWaitMs);
    if (clipboard->ownsClipboard()) {
        loop.exec();
    }
}
