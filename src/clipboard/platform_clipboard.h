#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// What differs between the desktops' clipboards, behind one interface: one
// backend for each platform (clipboard/x11/, clipboard/wayland/) and one for
// the platforms whose clipboard Qt alone answers (offscreen and others). The
// clipboard's code asks the backend the program runs on, chosen once, and
// never compares the names of platforms itself.
namespace kalupa {

// Who reaches the clipboard: the user in the window, which has the keyboard
// focus when a command runs, or the batch mode, whose window is not even
// mapped when it reads and sets the clipboard.
enum class ClipboardUse { Window, Unattended };

// What a background server tells the program that started it: "" once it
// owns the clipboard, else why it cannot (one clause, UTF-8). Called once.
using ServerReport = std::function<void(std::string_view why)>;

class PlatformClipboard {
public:
    virtual ~PlatformClipboard() = default;

    // The Qt platform ("xcb", "wayland") that the background server keeping
    // the text after the program has ended is started on; "" where the
    // clipboard outlives its owner and no server is needed.
    virtual std::string_view serverPlatform() const = 0;

    // Whether another program's clipboard is read by read() for `use`
    // rather than by Qt, whose reading cannot tell an owner that gives up
    // from an empty clipboard. What the program itself owns Qt answers.
    virtual bool readsOthers(ClipboardUse use) const = 0;

    // Another program's clipboard: its text into `text` (UTF-8) and, with
    // `html`, its text/html bytes there ("" when it offers none or more than
    // `maxBytes`), bounded by transfer_clock.h and `maxBytes`. False with
    // the reason in `why` (UTF-8) when the clipboard cannot be read.
    virtual bool read(std::string& text, std::string* html, std::size_t maxBytes,
                      std::string& why) const = 0;

    // Runs the background server: makes `text` (and `html` beside it, as
    // text/html, when not empty) the clipboard's content, says so through
    // `report`, and serves it until another program takes the clipboard;
    // returns the process's exit code. Called first thing in main, before
    // any Qt object exists; `argc` and `argv` for an application object the
    // server may make.
    virtual int serve(int argc, char** argv, std::string_view text, std::string_view html,
                      const ServerReport& report) const = 0;

    // Whether the compositor drops the window's offer of the clipboard as the
    // window's surface goes, answering it as if another program had taken the
    // clipboard (Weston 10): the text owned as the window closes is then
    // remembered before (KeepClipboardThroughClose).
    virtual bool offerGoesWithWindow() const = 0;

    // Whether a compositor may keep its own copy of the clipboard when its
    // owner has gone, cut (GNOME keeps its first 4 MiB): a larger text that
    // is not handed over is taken back instead (ForgoClipboardHandOff).
    virtual bool mayKeepCutCopy() const = 0;

    // Whether Qt's client of the platform may hang while it takes its
    // connection down (Qt 6.4 on Wayland): the program then ends without that
    // teardown once everything is saved and handed over.
    virtual bool teardownMayHang() const = 0;
};

// The backend of the Qt platform plugin named `qtPlatform` ("xcb",
// "wayland", "wayland-egl", "offscreen", ...): the one place where the names
// of platforms are told apart.
const PlatformClipboard& PlatformClipboardFor(std::string_view qtPlatform);

// The backend of the platform the application runs on, chosen once, when it
// is first asked for with a QGuiApplication in place; without one, the
// backend of the platforms whose clipboard Qt alone answers.
const PlatformClipboard& CurrentPlatformClipboard();

}  // namespace kalupa
