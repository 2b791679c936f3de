#pragma once

#include <QWebEngineUrlRequestInterceptor>

class QUrl;

namespace kalupa {

// Refuses every request of the preview but for local content: the page's own
// file and the files beside it (the user's style sheet), data: and about:
// addresses. A table pasted from the web may point at images and style
// sheets on remote hosts; the preview shows the table as the user's site
// will, without telling anyone that it was looked at.
class LocalOnlyInterceptor : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

    // Whether a request for `url` is let through.
    static bool allowed(const QUrl& url);
};

}  // namespace kalupa
