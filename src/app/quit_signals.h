#pragma once

#include <QWidget>
#include <functional>

namespace kalupa {

// Closes `window` as "Konec" does, saving as at any close, when the process
// gets SIGTERM or SIGHUP (a logout, kill, a closed terminal) or the session
// manager asks the application to quit. A modal box or dialog open then is
// cancelled first, so that nothing keeps the program from ending. The
// signals' default actions come back when the window is gone. Returns
// whether a request came already (see WatchQuitRequests): the window is then
// to be closed at once, not shown. `close`, when given, closes the window
// instead of its close(): nobody may be there to answer a question.
bool CloseOnQuitRequests(QWidget* window, std::function<void()> close = {});

// Starts watching for those requests before the window exists (a box its
// start-up shows may meet one): a request that comes first cancels the box,
// and CloseOnQuitRequests then says so.
void WatchQuitRequests();

// While `atOnce` holds, SIGTERM and SIGHUP end the program as SIGINT does, by
// their default action, whatever it is doing: the batch mode, until it has
// set the clipboard, is ended by them in a read of the clipboard that takes
// its time, with a message box open or after it, and saves nothing and sets
// nothing after the request. Set before WatchQuitRequests, no handler is
// installed in between; cleared, the requests close the window again.
void EndAtOnceOnQuitSignals(bool atOnce);

}  // namespace kalupa
