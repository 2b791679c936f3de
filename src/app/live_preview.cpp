#include "app/live_preview.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLibrary>
#include <QOpenGLContext>
#include <QUrl>
#include <QVBoxLayout>

#include <unistd.h>

// Qt's own, exported by QtGui for Qt WebEngine: the context every later
// OpenGL context shares its resources with.
Q_GUI_EXPORT QOpenGLContext* qt_gl_global_share_context();
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace kalupa {
namespace {

// The engine draws through OpenGL contexts shared with one global context,
// which Qt makes at the start only when asked to (Qt::AA_ShareOpenGLContexts):
// that would cost every start of the window its OpenGL start. Made here, when
// the preview is first shown, before the engine's first context. False
// without OpenGL, where the engine cannot start and would end the program.
bool ShareOpenGLContexts() {
    if (qt_gl_global_share_context() != nullptr) {
        return true;
    }
    auto* context = new QOpenGLContext(QCoreApplication::instance());
    if (!context->create()) {
        delete context;
        return false;
    }
    qt_gl_set_global_share_context(context);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return true;
}

}  // namespace

LivePreview::LivePreview(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("lblNahledPoznamka"));
    note_->setWordWrap(true);
    note_->hide();
    layout->addWidget(note_);
    layout->addStretch();
    setMinimumWidth(200);
}

QStringList LivePreview::moduleFolders() {
    // Installed, relative to the program, so that a package of any prefix
    // finds it.
    const QString program = QCoreApplication::applicationDirPath();
    return {program, QStringLiteral(KALUPA_PREVIEW_BUILD_DIR),
            QDir::cleanPath(program + QStringLiteral("/../") +
                            QStringLiteral(KALUPA_PREVIEW_INSTALL_DIR))};
}

void LivePreview::setPage(QByteArray page, const QString& note) {
    page_ = std::move(page);
    if (!failed_) {
        say(note);
    }
    pending_ = true;
    if (isVisible()) {
        load();
    }
}

void LivePreview::say(const QString& note) {
    note_->setText(note);
    note_->setVisible(!note.isEmpty());
}

void LivePreview::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (pending_) {
        load();
    }
}

void LivePreview::start() {
    // The engine's sandbox refuses to start as root, and ends the whole
    // program with it: as root, the one case, it runs without one.
    if (::geteuid() == 0) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    if (!ShareOpenGLContexts()) {
        failed_ = true;
        say(QString::fromUtf8("Náhled nelze spustit: OpenGL není k dispozici."));
        return;
    }
    using MakeView = QWidget* (*)(QWidget*);
    MakeView make = nullptr;
    QString why;
    for (const QString& folder : moduleFolders()) {
        const QString path = QDir(folder).filePath(QStringLiteral("kalupa_preview_engine.so"));
        if (!QFile::exists(path)) {
            continue;
        }
        // Loaded once for the process: a second window's preview finds it
        // loaded.
        QLibrary module(path);
        make = reinterpret_cast<MakeView>(module.resolve("kalupa_make_preview_view"));
        if (make != nullptr) {
            break;
        }
        why = module.errorString();
    }
    if (make == nullptr) {
        failed_ = true;
        say(QString::fromUtf8("Náhled nelze spustit: chybí jeho modul kalupa_preview_engine") +
            (why.isEmpty() ? QString() : QStringLiteral(" (") + why + QStringLiteral(")")) +
            QStringLiteral("."));
        return;
    }
    view_ = make(this);
    view_->setObjectName(QStringLiteral("wvNahled"));
    connect(view_, SIGNAL(loadFinished(bool)), this, SIGNAL(pageLoaded(bool)));
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    // In the stretch's place.
    delete layout->takeAt(layout->count() - 1);
    layout->addWidget(view_, 1);
}

void LivePreview::load() {
    if (view_ == nullptr && !failed_) {
        start();
    }
    pending_ = false;
    if (view_ == nullptr) {
        return;
    }
    // A new name for each page: the engine loads it afresh, and a page still
    // loading is never written under.
    const QString path = folder_.filePath(QStringLiteral("nahled-%1.html").arg(++serial_));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(page_) != page_.size()) {
        say(QString::fromUtf8("Náhled nelze zapsat: ") + file.errorString());
        return;
    }
    file.close();
    QFile::remove(folder_.filePath(QStringLiteral("nahled-%1.html").arg(serial_ - 2)));
    view_->setProperty("url", QUrl::fromLocalFile(path));
}

}  // namespace kalupa
