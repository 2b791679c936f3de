#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "clipboard/platform_clipboard.h"
#include "platform/error.h"
#include "platform/text_encoding.h"

class QObject;

// The desktop's clipboard as the window and the batch mode use it, on X11 and
// Wayland: reading and setting its text, keeping the markup on it after the
// program has ended, and the platform chosen before Qt starts. Everything of
// the clipboard's that the rest of the program needs is declared here.
namespace kalupa {

// The clipboard cannot be read or set: no desktop to reach, or it refused.
// The text says which, as one sentence for the user, in Windows-1250 like the
// program's other messages; the window shows it as it shows every Error.
class ClipboardError : public Error {
public:
    using Error::Error;
};

// The clipboard's plain text; "" when it holds no text. Another program's
// clipboard is read by the platform's backend where Qt's reading would not
// do (platform_clipboard.h): on X11 by X11SelectionReader, in the batch mode
// on Wayland by WaylandClipboard, as a compositor hands the clipboard to
// focused windows only. Both bound the read (transfer_clock.h): a few seconds
// without a byte from the program that holds the clipboard, two minutes in
// all, and kMaxInputBytes (document/size_limits.h), the largest text any
// table within the limits comes from. Throws ClipboardError when the
// clipboard cannot be read, past a limit too, or does not fit into the memory.
QString ClipboardText(ClipboardUse use);

// What the clipboard holds as text: its plain text, and the bytes of the
// HTML that spreadsheets and browsers offer beside it (empty when it offers
// none), UTF-8 unless a byte-order mark or its <meta> says otherwise.
struct ClipboardContent {
    QString text;
    QByteArray html;
};

// The clipboard's plain text and, when `withHtml`, its HTML, read at once, the
// same way on X11 and Wayland as ClipboardText; HTML larger than
// kMaxInputBytes is left out, so that the text is pasted instead. Throws
// ClipboardError when the clipboard cannot be read.
ClipboardContent ClipboardContents(ClipboardUse use, bool withHtml);

// Puts the program's text `cp1250` on the clipboard as plain text in UTF-8,
// written once into a memory file that the clipboard answers from (no Unicode
// copy twice its size) and that the background copy takes over at exit. The
// memory of the copy before is reused unless a paste may still be reading it,
// so that copying a large text again fills no fresh memory. The batch mode
// hands it to the background server at once (clipboard_handoff.h), so that
// it is known to be on the clipboard before the program goes on, and it stays
// there after the program has ended. Throws ClipboardError when the clipboard
// cannot be set. With `encoding` UTF-8 the references of characters that
// Windows-1250 lacks go on the clipboard as those characters, as a file
// saved in UTF-8 holds them.
//
// With `htmlCp1250`, the clipboard offers that markup as text/html beside the
// text (UTF-8, after a <meta charset="utf-8">, its references as they are),
// so that a word processor, a mail program or a visual editor pastes it as a
// table; it is written into the same memory file, once, and the background
// copy serves it too.
void SetClipboardText(std::string_view cp1250, ClipboardUse use,
                      TextEncoding encoding = TextEncoding::Windows1250,
                      std::string_view htmlCp1250 = {});

// What goes before the markup of the clipboard's text/html, which carries no
// charset of its own.
inline constexpr std::string_view kClipboardHtmlPrefix = "<meta charset=\"utf-8\">";

// Keeping the markup on the clipboard after the program ends.
//
// On X11 and Wayland the clipboard's content is served by the program that put
// it there and is gone when that program ends. When the program still owns the
// clipboard at exit, HandOffClipboardIfOwned hands the text to a copy of the
// executable that runs in the background without a window, with its standard
// streams on /dev/null, until another program takes the clipboard over. The
// copy is marked by the environment variable KALUPA_CLIPBOARD_SERVER, which
// names the sealed memory file holding the text (its descriptor, inherited,
// and the text's size); the command line stays untouched.

// When this process is such a clipboard server: serves the text until another
// program owns the clipboard and returns the exit code. Otherwise returns -1 at
// once. Call first thing in main, before any Qt object exists.
int RunClipboardServerIfAsked(int argc, char** argv);

// When the application still owns the clipboard's text (or owned it on Wayland
// as the main window closed, see KeepClipboardThroughClose), starts the
// background server with it and waits until the server reports that it owns
// the clipboard (or has given up; at most a few seconds), so the text stays
// pasteable without a gap. When the server cannot take the clipboard, it is
// started again until `keepTrying` has passed: a compositor may give the focus
// a moment later (GNOME once its overview has closed). On X11 the server is a
// copy with the xcb platform; on Wayland it takes the clipboard through
// WaylandClipboard (data-control, or a focused 1x1 window). Does nothing where
// the clipboard outlives its owner (offscreen and other platforms), nor once
// the text has been handed over. Returns "" or why the text could not be
// handed over. Call once the main window is hidden or gone, while the
// QGuiApplication still exists.
std::string HandOffClipboardIfOwned(
    std::chrono::milliseconds keepTrying = std::chrono::milliseconds(0));

// Whether HandOffClipboardIfOwned has a text to hand over now.
bool ClipboardHandOffPending();

class ClipboardMemory;

// HandOffClipboardIfOwned in two halves, for a caller that keeps its event
// loop running while the server is started and started again: a window that
// is closing goes on answering its desktop, and its quit signals are heard.
class ClipboardHandOff {
public:
    // Takes the text the application owns now, if any is to be handed over;
    // on the thread of the QGuiApplication.
    ClipboardHandOff();
    ~ClipboardHandOff();
    ClipboardHandOff(const ClipboardHandOff&) = delete;
    ClipboardHandOff& operator=(const ClipboardHandOff&) = delete;

    // There is a text to hand over.
    bool pending() const { return pending_; }
    // Hands it over as HandOffClipboardIfOwned does, trying until
    // `keepTrying` has passed; a `stop` set meanwhile ends the wait within
    // a moment, with why. On any thread, and once at most.
    std::string run(std::chrono::milliseconds keepTrying, const std::atomic<bool>& stop);

private:
    bool pending_ = false;
    std::shared_ptr<const ClipboardMemory> memory_;
    std::string platform_;
    QByteArray program_;
};

// The user closes knowing that the text will not stay: HandOffClipboardIfOwned
// does nothing from now on.
//
// Both, when the text is not handed over on Wayland and is larger than a
// compositor's own copy of a clipboard whose owner has gone keeps whole
// (GNOME keeps its first 4 MiB), take it back from the clipboard with an
// offer of no text, so that a paste gives plainly nothing rather than a cut
// table.
void ForgoClipboardHandOff();

// After that: "" or, for such a text, what a paste may give all the same
// (the compositor refuses the taking back from a window without the focus),
// one clause for the user, UTF-8.
std::string ClipboardLeftCut();

// On Wayland, remembers the text the application owns on the clipboard while
// `window` closes, before its surface is destroyed, for HandOffClipboardIfOwned.
// As the focused window's surface goes, Qt drops the clipboard offer it holds,
// and a compositor such as Weston 10 answers the drop of the latest offer of a
// selection with wl_data_source.cancelled, as if another program had taken the
// clipboard; the text remembered here is then handed over all the same. Does
// nothing on other platforms. Call once, for the main window, before it shows.
void KeepClipboardThroughClose(QObject* window);

// The platform the window runs on, chosen before the application object exists.
struct PlatformChoice {
    // What to pass to Qt as -platform; "" leaves the choice to Qt (the user's
    // QT_QPA_PLATFORM).
    std::string platform;
    // Why no display can be reached; "" when one can.
    std::string error;
};

// QT_QPA_PLATFORM set by the user always wins; only when it names "wayland" or
// "xcb" is the display it needs checked. Otherwise Wayland when WAYLAND_DISPLAY
// names a compositor that answers: its own clipboard reaches every Wayland
// client, while the X clipboard of XWayland reaches them only as far as the
// compositor passes it on. Then X11 when DISPLAY names a server that answers.
PlatformChoice ChoosePlatform();

// Closes the connection ChoosePlatform opened to check an X server. It stays
// open until the application has made its own: an X server whose last client
// leaves resets, and a connection made during the reset fails. Call once the
// QApplication exists.
void ReleasePlatformProbe();

}  // namespace kalupa
