// The entry point of the preview's engine module: a web view whose page
// loads nothing from the network and runs no script.
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "preview/local_only_interceptor.h"

// Made by the window through QLibrary when the preview is first shown. The
// view owns its profile and the profile its interceptor; the window loads
// pages through the view's "url" property and hears loadFinished(bool).
extern "C" Q_DECL_EXPORT QWidget* kalupa_make_preview_view(QWidget* parent) {
    auto* view = new QWebEngineView(parent);
    // A profile of its own, kept in memory: no cookies, cache or history of
    // the preview on disk, and the interceptor sees every request. A child
    // of the parent made after the view, it goes after the view and its page.
    auto* profile = new QWebEngineProfile(parent);
    profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    profile->setUrlRequestInterceptor(new kalupa::LocalOnlyInterceptor(profile));
    QWebEngineSettings* settings = profile->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
    settings->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    view->setPage(new QWebEnginePage(profile, view));
    view->setContextMenuPolicy(Qt::NoContextMenu);
    return view;
}
