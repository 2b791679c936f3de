#pragma once

#include <QWidget>

namespace kalupa {

// Closes `window` as "Konec" does, saving as at any close, when the process
// gets SIGTERM or SIGHUP (a logout, kill, a closed terminal) or the session
// manager asks the application to quit. The signals' default actions come
// back when the window is gone.
void CloseOnQuitRequests(QWidget* window);

}  // namespace kalupa
