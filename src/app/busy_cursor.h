#pragma once

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>

namespace kalupa {

// Shows the busy cursor over the program while a command runs; a large table
// keeps a command busy for a second or more, and the user sees it is working.
class BusyCursor {
public:
    BusyCursor() {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Sent to the window system now, not when the command has ended.
        QGuiApplication::sync();
    }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace kalupa
