/*
 * Shows the program's modal boxes, or passes their text to a function installed in their place.
 * The title and the two replacement functions are state shared by the whole process, held in
 * function-local statics that the accessors return by reference, so the setters assign straight
 * through them. show() and ask() each look at their own replacement first and build a box when it
 * is empty.
 */
#include "app/message_box.h"

#include <QMessageBox>
#include <QPushButton>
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

std::function<bool(const QString&)>& answerer() {
    static std::function<bool(const QString&)> value;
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
    // An empty std::function tests false, so passing one to setRecorder() brings the boxes back.
    if (recorder()) {
        recorder()(text);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, title(), text, QMessageBox::Ok, parent);
    box.exec();
}

bool MessageBox::ask(QWidget* parent, const QString& text, const QString& proceed,
                     const QString& back) {
    if (answerer()) {
        return answerer()(text);
    }
    QMessageBox box(QMessageBox::Warning, title(), text, QMessageBox::NoButton, parent);
    QPushButton* proceedButton = box.addButton(proceed, QMessageBox::AcceptRole);
    QPushButton* backButton = box.addButton(back, QMessageBox::RejectRole);
    box.setDefaultButton(backButton);
    box.setEscapeButton(backButton);
    box.exec();
    // Escape counts as a click on `back`, so it gives false as well.
    return box.clickedButton() == proceedButton;
}

void MessageBox::setRecorder(std::function<void(const QString&)> newRecorder) {
    recorder() = std::move(newRecorder);
}

void MessageBox::setAnswerer(std::function<bool(const QString&)> newAnswerer) {
    answerer() = std::move(newAnswerer);
}

}  // namespace kalupa
