/*
 * Maps the name of the Qt platform plugin to the backend that serves its clipboard, and remembers
 * the one for the running application. Names without a backend of their own, the empty one
 * included, get QtAloneClipboard, which leaves reading to Qt and refuses to act as a server.
 */
#include "clipboard/platform_clipboard.h"

#include <QGuiApplication>
#include <atomic>

#include "clipboard/wayland/wayland_platform_clipboard.h"
#include "clipboard/x11/x11_platform_clipboard.h"

namespace kalupa {

namespace {

// Offscreen and the other platforms: Qt answers the clipboard, which outlives
// its owner there or is the program's own, and no server keeps it.
class QtAloneClipboard final : public PlatformClipboard {
public:
    std::string_view serverPlatform() const override { return {}; }
    bool readsOthers(ClipboardUse) const override { return false; }
    // Empties both outputs before failing, so that a caller never takes older contents for a
    // result. ReadClipboard does not get here, as readsOthers is false.
    bool read(std::string& text, std::string* html, std::size_t, std::string& why) const override {
        text.clear();
        if (html != nullptr) {
            html->clear();
        }
        why = "platforma nemá vlastní čtení schránky";
        return false;
    }
    int serve(int, char**, std::string_view, std::string_view,
              const ServerReport& report) const override {
        report("platforma nemá program na pozadí pro schránku");
        return 1;
    }
    bool offerGoesWithWindow() const override { return false; }
    bool mayKeepCutCopy() const override { return false; }
    bool teardownMayHang() const override { return false; }
};

}  // namespace

const PlatformClipboard& PlatformClipboardFor(std::string_view qtPlatform) {
    if (qtPlatform == "xcb") {
        return X11PlatformClipboard();
    }
    // Qt's Wayland plugins: "wayland", "wayland-egl", "wayland-xcomposite-egl", ...
    if (qtPlatform.starts_with("wayland")) {
        return WaylandPlatformClipboard();
    }
    // Static because CurrentPlatformClipboard keeps the address after this call returns.
    static const QtAloneClipboard qtAlone;
    return qtAlone;
}

const PlatformClipboard& CurrentPlatformClipboard() {
    // Read from the hand-off's thread too.
    static std::atomic<const PlatformClipboard*> chosen{nullptr};
    if (const PlatformClipboard* known = chosen.load()) {
        return *known;
    }
    // This answer is not stored: a call made before the QGuiApplication exists would otherwise fix
    // the wrong backend for the rest of the run. A plain QCoreApplication fails the cast and
    // counts as none.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        return PlatformClipboardFor({});
    }
    const PlatformClipboard& platform =
        PlatformClipboardFor(QGuiApplication::platformName().toStdString());
    chosen.store(&platform);
    return platform;
}

}  // namespace kalupa
