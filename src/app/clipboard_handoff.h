#pragma once

#include <QByteArray>
#include <QMimeData>
#include <QString>
#include <string>

class QWidget;

// Keeping the batch mode's markup on the clipboard after the program ends.
//
// On X11 and Wayland the clipboard's content is served by the program that put
// it there and is gone when that program ends. When the program still owns the
// clipboard at exit, HandOffClipboardIfOwned hands the text to a copy of the
// executable that runs in the background without a window, with its standard
// streams on /dev/null, until another program takes the clipboard over. The
// copy is marked by the environment variable KALUPA_CLIPBOARD_SERVER, which
// names a private file holding the text; the command line stays untouched.

// When this process is such a clipboard server: serves the text until another
// program owns the clipboard and returns the exit code. Otherwise returns -1 at
// once. Call first thing in main, before any Qt object exists.
int RunClipboardServerIfAsked(int argc, char** argv);

// Starts the background server with `text` at once, without this process
// owning the clipboard first, and waits until it reports (at most a few
// seconds). Returns "" once the server owns the clipboard, else a short reason
// why the clipboard could not be set. On platforms where the clipboard outlives
// its owner the text goes on the application's clipboard instead. Needs a
// QGuiApplication.
std::string HandOffClipboardText(const QByteArray& utf8);

// The clipboard's content for `utf8`, plain text in UTF-8, held once: Qt
// answers every request from these bytes.
QMimeData* Utf8TextMimeData(const QByteArray& utf8);

// When the application still owns the clipboard's text (or owned it on Wayland
// as the main window closed, see KeepClipboardThroughClose), starts the
// background server with it and waits until the server reports that it owns the clipboard
// (or has given up; at most a few seconds), so the text stays pasteable without
// a gap. On X11 the server is a copy with the xcb platform; on Wayland it takes
// the clipboard through WaylandClipboard (data-control, or a focused 1x1
// window). Does nothing where the clipboard outlives its owner (offscreen and
// other platforms). Returns "" or why the text could not be handed over. Call
// after the event loop has returned and the main window is gone, while the
// QGuiApplication still exists.
std::string HandOffClipboardIfOwned();

// On Wayland, remembers the text the application owns on the clipboard while
// `window` closes, before its surface is destroyed, for HandOffClipboardIfOwned.
// As the focused window's surface goes, Qt drops the clipboard offer it holds,
// and a compositor such as Weston 10 answers the drop of the latest offer of a
// selection with wl_data_source.cancelled, as if another program had taken the
// clipboard; the text remembered here is then handed over all the same. Does
// nothing on other platforms. Call once, for the main window, before it shows.
void KeepClipboardThroughClose(QWidget* window);
