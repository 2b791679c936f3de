#pragma once

#include <QObject>
#include <functional>
#include <initializer_list>
#include <vector>

#include "document/settings_table.h"

class QWidget;

namespace kalupa {

class Document;

// Binds the controls of a form to a document's settings, through the settings
// table: each control named by a descriptor of one of `places` shows the
// setting and writes the user's edits into the document (a choice's two
// controls are buttons, or checkable menu items). The binding also gives the
// controls their input limits, the digits-only key filter and the tooltips.
//
// A setter that fails (a count that is no whole number) goes to `guard`,
// which runs it and shows the error.
class SettingsBinding : public QObject {
    Q_OBJECT
public:
    using Guard = std::function<void(const std::function<void()>&)>;

    SettingsBinding(QWidget& form, Document& document, std::initializer_list<SettingPlace> places,
                    Guard guard, QObject* parent = nullptr);

    // Shows the document's value of `setting` in its control, if it has one
    // here. The control's own edit is not written back.
    void show(const SettingDescriptor& setting);
    void showAll();

    // The control of `setting` in the form, if any.
    QObject* control(const SettingDescriptor& setting) const;

    // Digits pass, other printable characters become the null character,
    // which swallows the key; control characters pass.
    static void filterNumberKey(QChar& key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Bound {
        const SettingDescriptor* setting;
        QObject* control;
        QObject* second;  // the second button of a choice
    };
    void bind(const Bound& bound);
    void write(const std::function<void()>& edit);

    QWidget& form_;
    Document& document_;
    Guard guard_;
    std::vector<Bound> bound_;
    bool showing_ = false;
};

}  // namespace kalupa
