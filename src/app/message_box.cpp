/*
 * Shows the program's messages in a modal box, or passes their text to an installed recorder. The
 * title and the recorder are process-wide values shared by the static methods.
 */
#include "app/message_box.h"

#include <QMessageBox>
#include <utility>

namespace kalupa {
namespace {

QString& title() {
    static QString value;
    return value;
}

std::function<void(const QString&)>& recorder() {
    static std::function<void(const QString&)> value;
    return value;
}

}  // namespace

void MessageBox::setApplicationTitle(const QString& newTitle) {
    title() = newTitle;
}

QString MessageBox::applicationTitle() {
    return title();
}

void MessageBox::show(QWidget* parent, const QString& text) {
    // An empty std::function tests as false, so a box opens only while no recorder is set.
    if (recorder()) {
        recorder()(text);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, title(), text, QMessageBox::Ok, parent);
    box.exec();
}

void MessageBox::setRecorder(std::function<void(const QString&)> newRecorder) {
    recorder() = std::move(newRecorder);
}

}  // namespace kalupa
