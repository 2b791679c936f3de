#pragma once

#include <QDialog>
#include <QPixmap>

class QLabel;
class QPushButton;

namespace kalupa {

// The about window of "O programu...": the logo, the version and two labels
// that act as the mail and web links. Created for one showing and destroyed
// after it, so every showing starts with both links plain.
class AboutWindow : public QDialog {
public:
    explicit AboutWindow(QWidget* parent = nullptr);

    // The application icon, `side` pixels square on a screen of
    // `devicePixelRatio`, drawn from its SVG: sharp at any scale.
    static QPixmap logoPixmap(int side, qreal devicePixelRatio);

    QPushButton* okButton;  // OK: the default button, closes the window
    QLabel* logo;           // the logo: the application icon
    QLabel* topLine;        // empty line right of the logo
    QLabel* version;        // "verze ???" until the caller sets "Verze " + version
    QLabel* mailLink;       // the contact e-mail address, a mail link
    QLabel* webLink;        // the web host, a web link

    // Opens "mailto:<address>?subject=Kalupa" (written as it is, not encoded).
    void openMail();
    // Opens "http://<host>".
    void openWeb();
    // Pointer over mailLink: its font style becomes underline alone.
    void hoverMail();
    // Pointer over webLink: its font style becomes underline alone.
    void hoverWeb();
    // Pointer over the window's own surface: both link labels plain.
    void hoverNone();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
};

}  // namespace kalupa
