#pragma once

#include <QWidget>
#include <functional>

namespace kalupa {

// Closes `window` as "Konec" does, saving as at any close, when the process
// gets SIGTERM or SIGHUP (a logout, kill, a closed terminal) or the session
// manager asks the application to quit: by `close` when given, else by its
// close(). The signals' default actions come back when the window is gone.
void CloseOnQuitRequests(QWidget* window, std::function<void()> close = {});

}  // namespace kalupa
