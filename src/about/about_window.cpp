/*
 * Builds a fixed-size dialog with controls placed by hand and makes two plain labels behave as
 * links. Moves over a link arrive in eventFilter, which underlines it, while moves over the bare
 * surface arrive in mouseMoveEvent, which clears both. A left-button release inside a link hands
 * its address to ShellOpen. The logo stays empty until showEvent, when the screen and its scale
 * are known.
 */
#include "about/about_window.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QSvgRenderer>
#include <QUrl>

#include "files/shell_open.h"
#include "qt_text/qt_text.h"
#include "state/product.h"

// The logo lives in this static library's resources; outside any namespace,
// as the resource's initialiser is declared there.
static void InitLogoResource() {
    // Must run before ":/kalupa/logo.svg" is read: a linker may leave out a static library's
    // resource object that nothing refers to, and the logo would then not be found.
    Q_INIT_RESOURCE(kalupa_logo);
}

namespace kalupa {
namespace {

QString Utf8(const char* text) {
    return QString::fromUtf8(text);
}

QLabel* LinkLabel(QWidget* parent, const QString& text, const QRect& geometry) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(geometry);
    QFont font = label->font();
    font.setFamily(QStringLiteral("MS Sans Serif"));
    font.setPointSize(10);
    font.setBold(false);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::blue);
    label->setPalette(palette);
    // Without tracking, Qt reports moves only while a button is held, and pointing at the link
    // would not underline it.
    label->setMouseTracking(true);
    return label;
}

// The whole style at once: underline alone, or plain.
void SetUnderlineOnly(QLabel* label, bool underline) {
    QFont font = label->font();
    font.setBold(false);
    font.setItalic(false);
    font.setStrikeOut(false);
    font.setUnderline(underline);
    label->setFont(font);
}

}  // namespace

// The window flags ask for a title bar but no close button. The controls have fixed positions and
// no layout, so the window's size is fixed to match them.
AboutWindow::AboutWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    InitLogoResource();
    setWindowTitle(QString::fromUtf8("O programu"));
    setFixedSize(289, 96);
    // Needed on the window too, so that moving off a link with no button held reaches
    // mouseMoveEvent and clears the underline.
    setMouseTracking(true);

    okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setGeometry(216, 64, 65, 25);
    okButton->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    okButton->setDefault(true);
    okButton->setAutoDefault(true);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);

    logo = new QLabel(this);
    logo->setGeometry(12, 8, 48, 48);

    topLine = new QLabel(QString(), this);
    topLine->setGeometry(76, 8, 205, 13);
    topLine->setWordWrap(true);

    mailLink = LinkLabel(this, toQString(kContactEmail), QRect(76, 22, 205, 17));
    webLink = LinkLabel(this, toQString(kWebHost), QRect(76, 40, 205, 17));

    version = new QLabel(QStringLiteral("verze ???"), this);
    version->setGeometry(8, 72, 150, 16);
    QFont versionFont = version->font();
    versionFont.setBold(true);
    versionFont.setItalic(true);
    version->setFont(versionFont);

    // A move over a control must not reach the window's surface: only the
    // bare surface clears the links.
    for (QWidget* control : {static_cast<QWidget*>(okButton), static_cast<QWidget*>(logo),
                             static_cast<QWidget*>(topLine), static_cast<QWidget*>(version),
                             static_cast<QWidget*>(mailLink), static_cast<QWidget*>(webLink)}) {
        // Otherwise a label would pass on the move it does not handle, and mouseMoveEvent would at
        // once undo the underline that eventFilter had just set.
        control->setAttribute(Qt::WA_NoMousePropagation);
    }
    mailLink->installEventFilter(this);
    webLink->installEventFilter(this);
}

// Draws in device pixels first and sets the ratio last. Side 48 at ratio 1.5 gives a 72 pixel
// pixmap that still takes up 48 units in the label. With the ratio set before painting, the
// painter would scale the 72 again and cut the logo off.
QPixmap AboutWindow::logoPixmap(int side, qreal devicePixelRatio) {
    InitLogoResource();
    const int pixels = qRound(side * devicePixelRatio);
    QPixmap pixmap(pixels, pixels);
    // A new pixmap's contents are undefined, and the SVG need not cover every pixel.
    pixmap.fill(Qt::transparent);
    QSvgRenderer svg(QStringLiteral(":/kalupa/logo.svg"));
    QPainter painter(&pixmap);
    svg.render(&painter, QRectF(0, 0, pixels, pixels));
    painter.end();
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

void AboutWindow::openMail() {
    const QString link =
        Utf8("mailto:") + toQString(kContactEmail) + Utf8("?subject=") + toQString(kProductName);
    ShellOpen(QUrl(link, QUrl::TolerantMode));
}

void AboutWindow::openWeb() {
    ShellOpen(QUrl(Utf8("http://") + toQString(kWebHost), QUrl::TolerantMode));
}

void AboutWindow::hoverMail() {
    SetUnderlineOnly(mailLink, true);
}

void AboutWindow::hoverWeb() {
    SetUnderlineOnly(webLink, true);
}

void AboutWindow::hoverNone() {
    SetUnderlineOnly(mailLink, false);
    SetUnderlineOnly(webLink, false);
}

// Sees the links' events before the labels do, and passes them on to the base class afterwards.
bool AboutWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == mailLink || watched == webLink) {
        if (event->type() == QEvent::MouseMove) {
            if (watched == mailLink) {
                hoverMail();
            } else {
                hoverWeb();
            }
        } else if (event->type() == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            auto* label = static_cast<QLabel*>(watched);
            // The label pressed keeps the mouse until the release, so the release can come from
            // outside it. Dragging off the link before letting go therefore cancels the click.
            if (mouse->button() == Qt::LeftButton &&
                label->rect().contains(mouse->position().toPoint())) {
                if (watched == mailLink) {
                    openMail();
                } else {
                    openWeb();
                }
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void AboutWindow::mouseMoveEvent(QMouseEvent* event) {
    hoverNone();
    QDialog::mouseMoveEvent(event);
}

void AboutWindow::showEvent(QShowEvent* event) {
    // Drawn for the screen it shows on.
    logo->setPixmap(logoPixmap(logo->width(), devicePixelRatioF()));
    if (QScreen* screen = this->screen()) {
        const QRect available = screen->availableGeometry();
        // Centres on the area free of task bars. With 1920 by 1040 available at the origin the
        // centre is (959, 519), less (144, 48), so the window goes to (815, 471).
        move(available.center() - QPoint(width() / 2, height() / 2));
    }
    QDialog::showEvent(event);
}

}  // namespace kalupa
