#pragma once

#include <QDialog>
#include <vector>

class QPushButton;
class QRadioButton;
class QWidget;

namespace kalupa {

class Document;
struct SettingDescriptor;

// "Možnosti tabulky": the settings that the parameter file has no line for
// and that the settings table puts in this dialog, one control each, made
// from the table (a check box, a text field, or two exclusive buttons for a
// choice). Shows the document's values; apply() writes the dialog's values
// into a document: first the "HTML5" preset when its button is down.
class TableOptionsDialog : public QDialog {
    Q_OBJECT
public:
    explicit TableOptionsDialog(const Document& document, QWidget* parent = nullptr);

    void apply(Document& document) const;

private:
    struct Control {
        const SettingDescriptor* setting;
        QWidget* widget;  // a choice: its first button
        QRadioButton* second = nullptr;
    };
    std::vector<Control> controls_;
    QPushButton* html5_ = nullptr;
};

}  // namespace kalupa
