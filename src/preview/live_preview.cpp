/*
 * Shows an HTML page in a web view that is built only when a page must first be loaded. setPage
 * stores the page and marks it pending; load runs at once if the widget is visible, otherwise from
 * the next showEvent. load starts the engine if there is no view yet, writes the page to a
 * numbered file in the temporary folder and points the view at it.
 */
#include "preview/live_preview.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "preview/local_only_interceptor.h"

namespace kalupa {

LivePreview::LivePreview(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("lblNahledPoznamka"));
    note_->setWordWrap(true);
    note_->hide();
    layout->addWidget(note_);
    setMinimumWidth(200);
}

LivePreview::~LivePreview() {
    // The page goes before the profile it was made with.
    delete view_;
    view_ = nullptr;
    // The interceptor is the profile's child and goes with it. If the engine was never started,
    // both pointers are null and both deletes do nothing.
    delete profile_;
}

int LivePreview::refusedRequests() const {
    return interceptor_ != nullptr ? interceptor_->refused() : 0;
}

void LivePreview::setPage(QByteArray page, const QString& note) {
    page_ = std::move(page);
    note_->setText(note);
    note_->setVisible(!note.isEmpty());
    // Set before the visibility check, because load clears it. While the widget is hidden, a later
    // page simply replaces page_, so the next show loads only the last one.
    pending_ = true;
    if (isVisible()) {
        load();
    }
}

void LivePreview::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (pending_) {
        load();
    }
}

void LivePreview::start() {
    // A profile of its own, kept in memory: no cookies, cache or history of
    // the preview on disk, and the interceptor sees every request.
    profile_ = new QWebEngineProfile(this);
    profile_->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    profile_->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    interceptor_ = new LocalOnlyInterceptor(profile_);
    profile_->setUrlRequestInterceptor(interceptor_);
    QWebEngineSettings* settings = profile_->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    settings->setAttribute(QWebEngineSettings::AutoLoadImages, true);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
    settings->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    view_ = new QWebEngineView(this);
    view_->setObjectName(QStringLiteral("wvNahled"));
    // The page must be made with this profile: a view left with its own page would use the default
    // profile, without the interceptor and the settings above.
    view_->setPage(new QWebEnginePage(profile_, view_));
    view_->setContextMenuPolicy(Qt::NoContextMenu);
    connect(view_, &QWebEngineView::loadFinished, this, &LivePreview::pageLoaded);
    layout()->addWidget(view_);
}

void LivePreview::load() {
    if (view_ == nullptr) {
        start();
    }
    pending_ = false;
    // A new name for each page: the engine loads it afresh, and a page still
    // loading is never written under.
    const QString path = folder_.filePath(QStringLiteral("nahled-%1.html").arg(++serial_));
    QFile file(path);
    // A short write counts as a failure as well. The error then takes the place of the caller's
    // note, and the view keeps the page it had.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(page_) != page_.size()) {
        note_->setText(QString::fromUtf8("Náhled nelze zapsat: ") + file.errorString());
        note_->show();
        return;
    }
    file.close();
    // The file just before this one is kept, since the view may still be reading it: loading page
    // 3 removes page 1 and leaves page 2. For the first two pages there is nothing to remove.
    QFile::remove(folder_.filePath(QStringLiteral("nahled-%1.html").arg(serial_ - 2)));
    view_->load(QUrl::fromLocalFile(path));
}

}  // namespace kalupa
