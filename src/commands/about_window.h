#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The about window of "O programu...": the logo, the version and two labels
// that act as the mail and web links. Created for one showing and destroyed
// after it, so every showing starts with both links plain.
class Tform_Ovrel : public QDialog {
public:
    explicit Tform_Ovrel(QWidget* parent = nullptr);

    QPushButton* BitBtn1;  // OK: the default button, closes the window
    QLabel* Image1;        // the logo
    QLabel* Label1;        // empty line right of the logo
    QLabel* lVerze;        // "verze ???" until the caller sets "Verze " + version
    QLabel* lOvrel;        // the contact e-mail address, a mail link
    QLabel* lWWW;          // the web host, a web link

    // Opens "mailto:<address>?subject=Kalupa" (written as it is, not encoded).
    void lOvrelClick();
    // Opens "http://<host>".
    void lWWWClick();
    // Pointer over lOvrel: its font style becomes underline alone.
    void lOvrelMouseMove();
    // Pointer over lWWW: its font style becomes underline alone.
    void Label2MouseMove();
    // Pointer over the window's own surface: both link labels plain.
    void FormMouseMove();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
};
