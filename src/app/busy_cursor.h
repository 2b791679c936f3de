#pragma once

#include <QApplication>
#include <QCursor>

namespace kalupa {

// Shows the busy cursor over the program while a command runs; a large table
// keeps a command busy for a second or more, and the user sees it is working.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace kalupa
