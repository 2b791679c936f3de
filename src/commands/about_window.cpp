/*
 * Builds a fixed-size window of child widgets and makes two plain labels behave as links. The
 * window is the event filter of those labels: a move over one underlines it, and a left-button
 * release inside it opens its URL through ShellOpen. A move over the bare surface reaches
 * mouseMoveEvent, which makes both labels plain again. This depends on mouse tracking in the
 * window and both labels, and on the child widgets not passing their moves up.
 */
#include "commands/about_window.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QUrl>

#include "commands/qt_text.h"
#include "commands/shell_open.h"
#include "state/product.h"

// The logo lives in this static library's resources; outside any namespace,
// as the resource's initialiser is declared there.
static void InitLogoResource() {
    // Must run before the pixmap is loaded: the linker may otherwise leave the resource out of the
    // program, and ":/kalupa/logo.png" would give an empty pixmap.
    Q_INIT_RESOURCE(kalupa_logo);
}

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
    // Without tracking, moves arrive only while a button is held, so hovering would not underline
    // the link.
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

Tform_Ovrel::Tform_Ovrel(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    InitLogoResource();
    setWindowTitle(QStringLiteral("Autor"));
    setFixedSize(289, 96);
    setMouseTracking(true);

    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setGeometry(216, 64, 65, 25);
    BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    BitBtn1->setDefault(true);
    BitBtn1->setAutoDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);

    Image1 = new QLabel(this);
    Image1->setGeometry(8, 8, 60, 31);
    Image1->setPixmap(QPixmap(QStringLiteral(":/kalupa/logo.png")));
    Image1->setScaledContents(true);

    Label1 = new QLabel(QString(), this);
    Label1->setGeometry(76, 8, 205, 13);
    Label1->setWordWrap(true);

    lOvrel = LinkLabel(this, kalupa::toQString(kalupa::kContactEmail), QRect(76, 22, 205, 17));
    lWWW = LinkLabel(this, kalupa::toQString(kalupa::kWebHost), QRect(76, 40, 205, 17));

    lVerze = new QLabel(QStringLiteral("verze ???"), this);
    lVerze->setGeometry(8, 72, 150, 16);
    QFont versionFont = lVerze->font();
    versionFont.setBold(true);
    versionFont.setItalic(true);
    lVerze->setFont(versionFont);

    // A move over a control must not reach the window's surface: only the
    // bare surface clears the links.
    for (QWidget* control : {static_cast<QWidget*>(BitBtn1), static_cast<QWidget*>(Image1),
                             static_cast<QWidget*>(Label1), static_cast<QWidget*>(lVerze),
                             static_cast<QWidget*>(lOvrel), static_cast<QWidget*>(lWWW)}) {
        // A plain label ignores mouse moves, so the event would go on to the window right after
        // the filter had underlined the link, and FormMouseMove would clear it at once.
        control->setAttribute(Qt::WA_NoMousePropagation);
    }
    lOvrel->installEventFilter(this);
    lWWW->installEventFilter(this);
}

void Tform_Ovrel::lOvrelClick() {
    const QString link = Utf8("mailto:") + kalupa::toQString(kalupa::kContactEmail) +
                         Utf8("?subject=") + kalupa::toQString(kalupa::kProductName);
    kalupa::ShellOpen(QUrl(link, QUrl::TolerantMode));
}

void Tform_Ovrel::lWWWClick() {
    kalupa::ShellOpen(
        QUrl(Utf8("http://") + kalupa::toQString(kalupa::kWebHost), QUrl::TolerantMode));
}

void Tform_Ovrel::lOvrelMouseMove() {
    SetUnderlineOnly(lOvrel, true);
}

void Tform_Ovrel::Label2MouseMove() {
    SetUnderlineOnly(lWWW, true);
}

void Tform_Ovrel::FormMouseMove() {
    SetUnderlineOnly(lOvrel, false);
    SetUnderlineOnly(lWWW, false);
}

bool Tform_Ovrel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lOvrel || watched == lWWW) {
        if (event->type() == QEvent::MouseMove) {
            if (watched == lOvrel) {
                lOvrelMouseMove();
            } else {
                Label2MouseMove();
            }
        } else if (event->type() == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            auto* label = static_cast<QLabel*>(watched);
            // Qt sends the release to the label where the press began, even if the pointer has
            // left it since. The position is relative to the label, 205 by 17 pixels, so a release
            // at y = 20 lies below its rows 0 to 16 and opens nothing.
            if (mouse->button() == Qt::LeftButton &&
                label->rect().contains(mouse->position().toPoint())) {
                if (watched == lOvrel) {
                    lOvrelClick();
                } else {
                    lWWWClick();
                }
            }
        }
    }
    // The link events are not swallowed here; the base's answer decides whether the label handles
    // them too.
    return QDialog::eventFilter(watched, event);
}

void Tform_Ovrel::mouseMoveEvent(QMouseEvent* event) {
    FormMouseMove();
    QDialog::mouseMoveEvent(event);
}

void Tform_Ovrel::showEvent(QShowEvent* event) {
    if (QScreen* screen = this->screen()) {
        const QRect available = screen->availableGeometry();
        // Half the size is taken off the centre to get the top left corner: on a free area of 1920
        // by 1080 at the origin, (959, 539) less (144, 48) gives (815, 491).
        move(available.center() - QPoint(width() / 2, height() / 2));
    }
    QDialog::showEvent(event);
}
