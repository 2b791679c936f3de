#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <QWidget>

class QLabel;

namespace kalupa {

// The table's page rendered by Qt WebEngine beside the tabs. The engine is a
// module of its own (kalupa_preview_engine), loaded when the preview is
// first shown, never before: a window that never shows it pays nothing for
// it, not even the loading of the engine's libraries. The page is written
// into a private folder and loaded from there, so that a page of any size
// loads and a style sheet given by its local path applies; requests for
// anything but local content are refused, and no script runs.
class LivePreview : public QWidget {
    Q_OBJECT
public:
    explicit LivePreview(QWidget* parent = nullptr);

    // The page to show, in the encoding its <meta charset> names, and a note
    // above it ("" for none). Shown at once when the preview is visible,
    // else when it is next shown.
    void setPage(QByteArray page, const QString& note);

    // The engine's view (a QWebEngineView), once the preview has been shown.
    QWidget* view() const { return view_; }
    bool started() const { return view_ != nullptr; }

    // Where the engine's module is looked for: beside the executable, then
    // where the package installs it.
    static QStringList moduleFolders();

signals:
    // A page set has been loaded (or failed to).
    void pageLoaded(bool ok);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void start();
    void load();
    void say(const QString& note);

    QLabel* note_ = nullptr;
    QWidget* view_ = nullptr;
    bool failed_ = false;
    QTemporaryDir folder_;
    QByteArray page_;
    bool pending_ = false;
    int serial_ = 0;
};

}  // namespace kalupa
