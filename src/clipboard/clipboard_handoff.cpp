#include "clipboard/clipboard_handoff.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "clipboard/clipboard_memory.h"
#include "clipboard/platform_clipboard.h"
#include "clipboard/x11/x11_platform_clipboard.h"

extern char** environ;

namespace kalupa {
namespace {

constexpr const char* kServerVariable = "KALUPA_CLIPBOARD_SERVER";

// How long the program waits at most for the server to report that it owns the
// clipboard; a server that fails reports why, which ends the wait. A Wayland
// server may wait a few seconds for the focus and the compositor's answer.
constexpr int kTakeOverWaitMs = 10000;

constexpr const char* kReadyVariable = "KALUPA_CLIPBOARD_READY_FD";

// The executable as it was at start, kept open so that the server can be
// started from it even after an upgrade replaced or moved the file.
int executableAtStart = -1;

// The variable names the memory file's descriptor, the text's size and the
// size of the HTML after it: "fd:N:SIZE:HTMLSIZE" (":HTMLSIZE" left out for
// none).
constexpr std::string_view kMemoryPrefix = "fd:";

// A whole number of the variable's, or false.
bool ReadSize(const std::string& digits, unsigned long long& value) {
    char* end = nullptr;
    value = std::strtoull(digits.c_str(), &end, 10);
    return !digits.empty() && *end == '\0' && digits.front() != '-';
}

// What the server serves: the text and the HTML beside it (empty for none),
// in one mapping of the memory file.
struct HandedText {
    std::string_view text;
    std::string_view html;
};

// Maps the text and HTML of the memory file the variable names, read-only;
// only a file of the kind the program makes: a regular file of this user's,
// sealed against shrinking (so that no read of the mapping can fail), that
// holds the sizes given. False on any doubt.
bool MapHandedText(std::string_view value, HandedText& handed) {
    if (!value.starts_with(kMemoryPrefix)) {
        return false;
    }
    value.remove_prefix(kMemoryPrefix.size());
    const std::size_t colon = value.find(':');
    const std::size_t second = value.find(':', colon == std::string_view::npos ? colon : colon + 1);
    if (colon == std::string_view::npos) {
        return false;
    }
    const std::string fdText(value.substr(0, colon));
    const std::string sizeText(value.substr(
        colon + 1, second == std::string_view::npos ? std::string_view::npos : second - colon - 1));
    const std::string htmlText(second == std::string_view::npos ? std::string("0")
                                                                : value.substr(second + 1));
    char* end = nullptr;
    const long fd = std::strtol(fdText.c_str(), &end, 10);
    if (fdText.empty() || *end != '\0' || fd <= 2 || fd > (1L << 20)) {
        return false;
    }
    unsigned long long bytes = 0;
    unsigned long long htmlBytes = 0;
    if (!ReadSize(sizeText, bytes) || !ReadSize(htmlText, htmlBytes) || bytes > (1ULL << 40) ||
        htmlBytes > (1ULL << 40)) {
        return false;
    }
    const int handle = static_cast<int>(fd);
    struct stat st {};
    const int seals = ::fcntl(handle, F_GET_SEALS);
    if (::fstat(handle, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
        seals < 0 || (seals & F_SEAL_SHRINK) == 0 ||
        static_cast<unsigned long long>(st.st_size) < bytes + htmlBytes) {
        return false;
    }
    ::fcntl(handle, F_SETFD, FD_CLOEXEC);  // programs started from here do not get it
    const auto size = static_cast<std::size_t>(bytes);
    const auto htmlSize = static_cast<std::size_t>(htmlBytes);
    if (size + htmlSize == 0) {
        handed = {};
        return true;
    }
    void* mapped = ::mmap(nullptr, size + htmlSize, PROT_READ, MAP_SHARED, handle, 0);
    if (mapped == MAP_FAILED) {
        return false;
    }
    const auto* text = static_cast<const char*>(mapped);
    handed.text = std::string_view(text, size);
    handed.html = std::string_view(text + size, htmlSize);
    return true;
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

// How often a wait looks whether it is to stop.
constexpr int kStopLookMs = 50;

constexpr const char* kStopped = "program dostal pokyn skončit dřív, než schránku převzal";

// The server's report, read until the server closes its end, the wait is
// over or `stop` is set: "" once the server owns the clipboard, else why it
// does not.
std::string AwaitReport(int fd, const std::atomic<bool>& stop) {
    std::string report;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kTakeOverWaitMs);
    for (;;) {
        if (stop) {
            return kStopped;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        pollfd wait{fd, POLLIN, 0};
        const int ready =
            left > 0 ? ::poll(&wait, 1, static_cast<int>(std::min<long long>(left, kStopLookMs)))
                     : 0;
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready == 0 && left > 0) {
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

// Starts the executable again as a clipboard server for the Qt `platform`
// (PlatformClipboard::serverPlatform), detached: in a session of its own, its parent already gone,
// standard streams on /dev/null. Returns once the server owns the clipboard
// ("") or has given up (why).
std::string StartServer(const ClipboardMemory& memory, const std::string& platform,
                        const QByteArray& program, const std::atomic<bool>& stop) {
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
    const int handed = memory.fd();
    env.push_back(std::string(kServerVariable) + "=" + std::string(kMemoryPrefix) +
                  std::to_string(handed) + ":" + std::to_string(memory.text().size()) + ":" +
                  std::to_string(memory.html().size()));
    env.push_back(std::string(kReadyVariable) + "=" + std::to_string(ready[1]));
    env.push_back("QT_QPA_PLATFORM=" + platform);
    std::vector<char*> envp;
    envp.reserve(env.size() + 1);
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
        ::fcntl(ready[1], F_SETFD, 0);  // the report pipe and the text survive exec
        ::fcntl(handed, F_SETFD, 0);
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
    std::string report = AwaitReport(ready[0], stop);
    ::close(ready[0]);
    return report;
}

// The platform whose clipboard a server can keep: "" where the clipboard
// outlives its owner (offscreen and other platforms).
std::string ServedPlatform() {
    return std::string(CurrentPlatformClipboard().serverPlatform());
}

// The executable the server is started from, by its name (the copy kept
// open at start goes first).
QByteArray ProgramPath() {
    return QFile::encodeName(QCoreApplication::applicationFilePath());
}

// The server maps the memory file: the text is not copied on its way.
std::string HandOff(const ClipboardMemory& memory, const std::string& platform) {
    const std::atomic<bool> never{false};
    return StartServer(memory, platform, ProgramPath(), never);
}

// The text the application owns on the clipboard, in a memory file. The
// window's copy is in one already and is handed on as it is; other text (a
// copy from a field, say) is written into a new one. Null when the system
// gives no memory file.
std::shared_ptr<const ClipboardMemory> OwnedMemory(QClipboard* clipboard) {
    if (const auto* ours = dynamic_cast<const MemoryTextData*>(clipboard->mimeData())) {
        return ours->memory();
    }
    const QByteArray utf8 = clipboard->text().toUtf8();
    const std::shared_ptr<ClipboardMemory> memory = ClipboardMemory::Create();
    const auto size = static_cast<std::size_t>(utf8.size());
    char* at = memory ? memory->room(size) : nullptr;
    if (at == nullptr) {
        return nullptr;
    }
    std::memcpy(at, utf8.constData(), size);
    memory->setSize(size);
    return memory;
}

constexpr const char* kNoMemory = "nelze vytvořit paměť pro text schránky";

// Whether the application owned the Wayland clipboard while its main window
// was closing, before the window went (see KeepClipboardThroughClose), and
// the text it owned then.
bool ownedAtClose = false;
std::shared_ptr<const ClipboardMemory> memoryAtClose;

// GNOME's compositor keeps a copy of the clipboard's text when its owner
// goes, but of its first 4 MiB only: a larger markup would be pasted cut.
constexpr qsizetype kCompositorCopyLimit = qsizetype{4} << 20;

// When the text the application owns on a Wayland clipboard is larger than
// a compositor's own copy keeps, it is taken back with an offer of no text
// in its place, which such a copy passes over: a paste after the program
// has ended gives plainly nothing rather than a cut table. A smaller text
// is left, which a compositor may keep whole. For a text that stays without
// the background copy. GNOME takes the offer only from the window that has
// the focus (a close from its overview has none): whether the text was
// larger is remembered, for what a paste may then give.
bool cutCopyFeared = false;

void LeaveNoCutCopy() {
    if (!CurrentPlatformClipboard().mayKeepCutCopy()) {
        return;
    }
    QClipboard* clipboard = QGuiApplication::clipboard();
    qsizetype size = 0;
    if (clipboard->ownsClipboard()) {
        const auto* ours = dynamic_cast<const MemoryTextData*>(clipboard->mimeData());
        size = ours != nullptr ? static_cast<qsizetype>(ours->memory()->text().size())
                               : clipboard->text().toUtf8().size();
    } else if (ownedAtClose && memoryAtClose) {
        size = static_cast<qsizetype>(memoryAtClose->text().size());
    }
    if (size <= kCompositorCopyLimit) {
        return;
    }
    cutCopyFeared = true;
    auto* nothing = new QMimeData;
    nothing->setData(QStringLiteral("application/x-kalupa-nothing"), QByteArray());
    clipboard->setMimeData(nothing);
    // The request goes out before the program ends.
    QCoreApplication::processEvents();
}

// The background copy has taken the clipboard, or the user closed without it:
// the text is not handed over (again). Set by the thread that tried.
std::atomic<bool> handedOver{false};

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
        ownedAtClose = clipboard->ownsClipboard();
        memoryAtClose = ownedAtClose ? OwnedMemory(clipboard) : nullptr;
    }

    QObject* window_;
    bool closing_ = false;
    bool hidden_ = false;
};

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

    HandedText handed;
    if (!MapHandedText(path, handed)) {
        Report(readyFd, "text pro schránku se nepodařilo předat");
        return 1;
    }
    // The program that started this server named the platform; a server
    // started without one serves through Qt on the platform Qt chooses, as
    // on X11.
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const PlatformClipboard& server = platform != nullptr && platform[0] != '\0'
                                          ? PlatformClipboardFor(platform)
                                          : X11PlatformClipboard();
    return server.serve(argc, argv, handed.text, handed.html, [readyFd](std::string_view why) {
        Report(readyFd, why.empty() ? std::string_view(&kOwned, 1) : why);
    });
}

QMimeData* Utf8TextMimeData(const QByteArray& utf8, const QByteArray& html) {
    auto* data = new QMimeData;
    data->setData(QStringLiteral("text/plain;charset=utf-8"), utf8);
    data->setData(QStringLiteral("text/plain"), utf8);
    if (!html.isEmpty()) {
        data->setData(QStringLiteral("text/html"), html);
    }
    return data;
}

std::string HandOffClipboardText(const std::shared_ptr<const ClipboardMemory>& memory) {
    const std::string platform = ServedPlatform();
    if (platform.empty()) {
        QGuiApplication::clipboard()->setMimeData(new MemoryTextData(memory));
        return {};
    }
    return HandOff(*memory, platform);
}

bool ClipboardHandOffPending() {
    return !handedOver && !ServedPlatform().empty() &&
           (QGuiApplication::clipboard()->ownsClipboard() || ownedAtClose);
}

ClipboardHandOff::ClipboardHandOff() {
    if (!ClipboardHandOffPending()) {
        return;
    }
    pending_ = true;
    QClipboard* clipboard = QGuiApplication::clipboard();
    // The clipboard that went with the window is still the application's.
    memory_ = clipboard->ownsClipboard() ? OwnedMemory(clipboard) : memoryAtClose;
    platform_ = ServedPlatform();
    program_ = ProgramPath();
}

ClipboardHandOff::~ClipboardHandOff() = default;

std::string ClipboardHandOff::run(std::chrono::milliseconds keepTrying,
                                  const std::atomic<bool>& stop) {
    if (!pending_) {
        return {};
    }
    if (!memory_) {
        return kNoMemory;
    }
    constexpr auto kPause = std::chrono::milliseconds(500);
    const auto deadline = std::chrono::steady_clock::now() + keepTrying;
    for (;;) {
        std::string why = StartServer(*memory_, platform_, program_, stop);
        if (why.empty()) {
            handedOver = true;
            return why;
        }
        if (stop) {
            return kStopped;
        }
        if (std::chrono::steady_clock::now() + kPause >= deadline) {
            return why;
        }
        // The pause, looking for the request to stop now and then.
        const auto resume = std::chrono::steady_clock::now() + kPause;
        while (!stop && std::chrono::steady_clock::now() < resume) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kStopLookMs));
        }
    }
}

std::string HandOffClipboardIfOwned(std::chrono::milliseconds keepTrying) {
    ClipboardHandOff handOff;
    const std::atomic<bool> never{false};
    std::string why = handOff.run(keepTrying, never);
    if (!why.empty()) {
        LeaveNoCutCopy();
    }
    return why;
}

std::string ClipboardLeftCut() {
    if (!cutCopyFeared) {
        return {};
    }
    return "vložení může dát jen začátek značek, který si ponechá kompozitor (GNOME prvních " +
           std::to_string(kCompositorCopyLimit) + " bajtů)";
}

void ForgoClipboardHandOff() {
    if (!handedOver) {
        LeaveNoCutCopy();
    }
    handedOver = true;
}

void KeepClipboardThroughClose(QObject* window) {
    if (CurrentPlatformClipboard().offerGoesWithWindow()) {
        new ClipboardAtClose(window);
    }
}

}  // namespace kalupa
