#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace kalupa {

// Modal messages of the program, titled with the application's title. Tests
// install a recorder so that no box blocks them.
class MessageBox {
public:
    // The title every message box carries; the window sets it to its caption.
    static void setApplicationTitle(const QString& title);
    static QString applicationTitle();

    // A message with one OK button.
    static void show(QWidget* parent, const QString& text);

    // A question with two buttons: true when the user chose `proceed`. The
    // other one, `back`, is the default and what Escape chooses, so that a
    // key pressed in haste loses nothing.
    static bool ask(QWidget* parent, const QString& text, const QString& proceed,
                    const QString& back);

    // While set, show() hands the text to the recorder instead of opening a box.
    static void setRecorder(std::function<void(const QString&)> recorder);
    // While set, ask() hands the question to the answerer and returns its answer.
    static void setAnswerer(std::function<bool(const QString&)> answerer);
};

}  // namespace kalupa
