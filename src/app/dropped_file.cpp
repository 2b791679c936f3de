#include "app/dropped_file.h"

#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace kalupa {

Drop ClassifyDrop(const QMimeData& data) {
    if (!data.hasUrls() || data.urls().isEmpty()) {
        return {};
    }
    const QUrl& url = data.urls().first();
    if (!url.isLocalFile()) {
        // A link dragged from a browser is its address, as text.
        return {};
    }
    const QString path = url.toLocalFile();
    const QString suffix = QFileInfo(path).suffix().toLower();
    for (const char* table : {"txt", "csv", "htm", "html"}) {
        if (suffix == QLatin1String(table)) {
            return {DropKind::TableFile, path};
        }
    }
    return {DropKind::OtherFile, path};
}

}  // namespace kalupa
