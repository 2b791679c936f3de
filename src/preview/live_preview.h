#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QWebEngineProfile;
class QWebEngineView;

namespace kalupa {

class LocalOnlyInterceptor;

// The table's page rendered by Qt WebEngine beside the output. The engine
// starts when the preview is first shown, never before: a window that never
// shows it pays nothing for it. The page is written into a private folder
// and loaded from there, so that a page of any size loads and a style sheet
// given by its local path applies; requests for anything but local content
// are refused, and no script runs (the table's own <script> and on...
// attributes included).
class LivePreview : public QWidget {
    Q_OBJECT
public:
    explicit LivePreview(QWidget* parent = nullptr);
    ~LivePreview() override;

    // The page to show, in the encoding its <meta charset> names, and a note
    // above it ("" for none). Shown at once when the preview is visible,
    // else when it is next shown.
    void setPage(QByteArray page, const QString& note);

    // The engine's view, once the preview has been shown.
    QWebEngineView* view() const { return view_; }
    // Requests refused since the engine started.
    int refusedRequests() const;
    // Whether the engine has been started.
    bool started() const { return view_ != nullptr; }

signals:
    // A page set has been loaded (or failed to).
    void pageLoaded(bool ok);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void start();
    void load();

    QLabel* note_ = nullptr;
    QWebEngineView* view_ = nullptr;
    QWebEngineProfile* profile_ = nullptr;
    LocalOnlyInterceptor* interceptor_ = nullptr;
    QTemporaryDir folder_;
    QByteArray page_;
    bool pending_ = false;
    int serial_ = 0;
};

}  // namespace kalupa
