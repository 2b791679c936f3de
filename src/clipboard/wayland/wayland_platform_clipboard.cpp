#include "clipboard/wayland/wayland_platform_clipboard.h"

#include "clipboard/wayland/wayland_clipboard.h"

namespace kalupa {

namespace {

class WaylandBackend final : public PlatformClipboard {
public:
    std::string_view serverPlatform() const override { return "wayland"; }

    // The window has the focus when a command runs, and Qt reads for it.
    bool readsOthers(ClipboardUse use) const override { return use == ClipboardUse::Unattended; }

    bool read(std::string& text, std::string* html, std::size_t maxBytes,
              std::string& why) const override {
        WaylandClipboard wayland;
        if (!wayland.read(text, html, maxBytes)) {
            why = wayland.error();
            return false;
        }
        return true;
    }

    // The server needs no Qt: its connection of its own serves the text.
    int serve(int, char**, std::string_view text, std::string_view html,
              const ServerReport& report) const override {
        WaylandClipboard wayland;
        if (!wayland.own(text, html)) {
            report(wayland.error());
            return 1;
        }
        report({});
        wayland.serve();
        return 0;
    }

    bool offerGoesWithWindow() const override { return true; }
    bool mayKeepCutCopy() const override { return true; }
    bool teardownMayHang() const override { return true; }
};

}  // namespace

const PlatformClipboard& WaylandPlatformClipboard() {
    static const WaylandBackend backend;
    return backend;
}

}  // namespace kalupa
