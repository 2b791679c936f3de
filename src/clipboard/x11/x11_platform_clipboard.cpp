#include "clipboard/x11/x11_platform_clipboard.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <thread>

#include "clipboard/clipboard_handoff.h"
#include "clipboard/wayland/wayland_clipboard.h"
#include "clipboard/x11/x11_selection_reader.h"

namespace kalupa {

namespace {

// In a Wayland session (XWayland), the X clipboard reaches Wayland programs
// only as far as the compositor passes it on: KWin passes it while an X11
// window is active, and a Wayland paste of what it passed on before waits for
// an X window that has gone. Where data-control lets it, the X11 server takes
// the Wayland clipboard too, with the same text, and serves it until a text
// copied there (by a Wayland program, or an X program the compositor passes
// on) takes its place, whatever becomes of the X clipboard meanwhile (the
// compositor may take that over to pass Wayland's on). Without data-control
// it would take a focused window: the X clipboard alone is kept then.
class WaylandCopy {
public:
    WaylandCopy(std::string_view text, std::string_view html) {
        const char* display = std::getenv("WAYLAND_DISPLAY");
        if (display == nullptr || display[0] == '\0') {
            return;
        }
        wayland_ = std::make_unique<WaylandClipboard>(WaylandReach::DataControlOnly);
        if (!wayland_->own(text, html)) {
            wayland_.reset();
            return;
        }
        thread_ = std::thread([this] {
            if (wayland_->serve(stop_)) {
                lost_ = true;
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(), [] { QCoreApplication::quit(); },
                    Qt::QueuedConnection);
            }
        });
    }
    ~WaylandCopy() {
        stop_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    WaylandCopy(const WaylandCopy&) = delete;
    WaylandCopy& operator=(const WaylandCopy&) = delete;

    // The Wayland clipboard is still this server's.
    bool owns() const { return wayland_ != nullptr && !lost_; }

private:
    std::unique_ptr<WaylandClipboard> wayland_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> lost_{false};
    std::thread thread_;
};

class X11Backend final : public PlatformClipboard {
public:
    std::string_view serverPlatform() const override { return "xcb"; }

    // Qt's reading gives up silently after a few seconds, with an empty text
    // that looks like an empty clipboard, and reads without limit.
    bool readsOthers(ClipboardUse) const override { return true; }

    bool read(std::string& text, std::string* html, std::size_t maxBytes,
              std::string& why) const override {
        X11SelectionReader x11;
        if (!x11.read(text, html, maxBytes)) {
            why = x11.error();
            return false;
        }
        return true;
    }

    int serve(int argc, char** argv, std::string_view text, std::string_view html,
              const ServerReport& report) const override {
        QGuiApplication app(argc, argv);
        QClipboard* clipboard = QGuiApplication::clipboard();
        // The text and the HTML are held once, in the memory file the program
        // wrote them into: every request is answered from its mapping.
        QMimeData* data = Utf8TextMimeData(
            QByteArray::fromRawData(text.data(), static_cast<qsizetype>(text.size())),
            QByteArray::fromRawData(html.data(), static_cast<qsizetype>(html.size())));
        clipboard->setMimeData(data);
        if (!clipboard->ownsClipboard()) {
            report("X server nepřijal nový obsah schránky");
            return 1;
        }
        const WaylandCopy wayland(text, html);
        report({});
        QObject::connect(clipboard, &QClipboard::changed, &app,
                         [clipboard, &wayland](QClipboard::Mode mode) {
                             if (mode == QClipboard::Clipboard && !clipboard->ownsClipboard() &&
                                 !wayland.owns()) {
                                 QCoreApplication::quit();
                             }
                         });
        return QGuiApplication::exec();
    }

    bool offerGoesWithWindow() const override { return false; }
    bool mayKeepCutCopy() const override { return false; }
    bool teardownMayHang() const override { return false; }
};

}  // namespace

const PlatformClipboard& X11PlatformClipboard() {
    static const X11Backend backend;
    return backend;
}

}  // namespace kalupa
