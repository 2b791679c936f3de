#pragma once

// What every GUI test needs: a fresh window over a fresh temporary folder,
// message boxes and shell opens recorded instead of shown, questions answered
// from a list (no by default), and typing that sends any character.

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>
#include <memory>
#include <string>

#include "app/file_dialog.h"
#include "app/main_window.h"
#include "app/message_box.h"
#include "files/shell_open.h"
#include "qt_text/qt_text.h"
#include "state/app_state.h"

// The parameter file's first line, with the program's version.
inline QByteArray versionLine() {
    return QByteArray("Verze ") + kalupa::kVersionText;
}

inline QString u8(const char* text) {
    return QString::fromUtf8(text);
}

// Windows-1250 bytes of a UTF-8 literal.
inline std::string cp(const char* text) {
    return kalupa::fromQString(QString::fromUtf8(text));
}

class WindowFixture {
public:
    WindowFixture() {
        kalupa::MessageBox::setRecorder([this](const QString& text) { messages << text; });
        kalupa::MessageBox::setAnswerer([this](const QString& text) {
            questions << text;
            return !answers.isEmpty() && answers.takeFirst();
        });
        kalupa::SetShellOpenRecorder([this](const QUrl& url) { opened << url; });
    }
    ~WindowFixture() {
        window.reset();
        kalupa::MessageBox::setRecorder({});
        kalupa::MessageBox::setAnswerer({});
        kalupa::SetShellOpenRecorder({});
        kalupa::FileDialog::setNextFileNames({});
    }

    // A new window over `dir` with these arguments; parameters are read from
    // and written to the temporary folder.
    MainWindow& start(const QStringList& args = {}) {
        window = std::make_unique<MainWindow>(dir.path() + QStringLiteral("/"), args);
        return *window;
    }
    void showActive() {
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }
    // Closes the window the normal way (saveOnClose runs).
    void close() {
        window->close();
        window.reset();
    }

    template <typename T>
    T* child(const char* name) const {
        T* found = window->findChild<T*>(QString::fromLatin1(name));
        if (found == nullptr) {
            qFatal("no control %s", name);
        }
        return found;
    }
    QLineEdit* edit(const char* name) const { return child<QLineEdit>(name); }
    QAbstractButton* button(const char* name) const { return child<QAbstractButton>(name); }
    QAction* action(const char* name) const { return child<QAction>(name); }

    QString path(const QString& name) const { return dir.path() + QStringLiteral("/") + name; }
    QString paramPath() const { return path(QStringLiteral("data_kalupa.dat")); }

    QTemporaryDir dir;
    std::unique_ptr<MainWindow> window;
    QStringList messages;
    // The questions asked, and the answers the next ones get (true: the
    // button that goes on).
    QStringList questions;
    QList<bool> answers;
    QList<QUrl> opened;
};

// Types `text` into `target` one character at a time, each as a key event
// carrying the character (QTest::keyClicks refuses letters beyond Latin-1).
inline void typeText(QWidget* target, const QString& text) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &release);
    }
}

// A caption as the user reads it: its Alt letter's "&" gone, "&&" one "&".
inline QString shownCaption(QString text) {
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    return text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
}

inline QByteArray readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll();
}

inline void writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// The lines of a parameter file, without their CR LF.
inline QList<QByteArray> paramLines(const QString& path) {
    QByteArray bytes = readAll(path);
    QList<QByteArray> lines = bytes.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    for (QByteArray& line : lines) {
        if (line.endsWith('\r')) {
            line.chop(1);
        }
    }
    return lines;
}

inline void writeParamLines(const QString& path, const QList<QByteArray>& lines) {
    QByteArray bytes;
    for (const QByteArray& line : lines) {
        bytes += line + "\r\n";
    }
    writeAll(path, bytes);
}

// A parameter file with every field at its default, as a window saves it.
inline QList<QByteArray> defaultParamLines() {
    QTemporaryDir dir;
    {
        MainWindow window(dir.path() + QStringLiteral("/"), {});
        window.close();
    }
    return paramLines(dir.path() + QStringLiteral("/data_kalupa.dat"));
}
