/*
 * Blocks each preview request whose URL fails a check of its scheme and host.
 */
#include "preview/local_only_interceptor.h"

#include <QUrl>

namespace kalupa {

bool LocalOnlyInterceptor::allowed(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    // A file URL with a host names another machine, so the host must be empty.
    return (scheme == QLatin1String("file") && url.host().isEmpty()) ||
           scheme == QLatin1String("data") || scheme == QLatin1String("about");
}

void LocalOnlyInterceptor::interceptRequest(QWebEngineUrlRequestInfo& info) {
    if (!allowed(info.requestUrl())) {
        info.block(true);
    }
}

}  // namespace kalupa
