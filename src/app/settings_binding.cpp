/*
 * Ties form controls to document settings in both directions, driven by the settings table. The
 * constructor finds the controls by object name, connects their change signals in bind() and then
 * fills them through showAll(). A user's edit goes from the signal through write() and the guard
 * into the document; show() goes the other way and raises showing_, so that the signals it causes
 * are not written back. Table entries are kept by address, so they must outlive the binding.
 */
#include "app/settings_binding.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>
#include <algorithm>

#include "app/length_validator.h"
#include "app/plain_text.h"
#include "document/document.h"
#include "qt_text/qt_text.h"

namespace kalupa {
namespace {

// The length is passed along because a string_view need not end in a null character.
QString nameOf(std::string_view name) {
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

QString utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Number texts hold no markup: a character Windows-1250 lacks becomes "?"
// there, a reference in every other text.
std::string editBytes(const QLineEdit& edit, SettingKind kind) {
    return fromQString(edit.text(),
                       kind == SettingKind::Number ? Unmapped::QuestionMark : Unmapped::Reference);
}

// Checks `button` without its exclusive group forbidding "none checked".
void setChecked(QAbstractButton* button, bool on) {
    QButtonGroup* group = button->group();
    if (on || group == nullptr || !group->exclusive()) {
        button->setChecked(on);
        return;
    }
    // An exclusive QButtonGroup refuses to uncheck its checked button, so exclusivity is lifted
    // for this one call and restored right after.
    group->setExclusive(false);
    button->setChecked(false);
    group->setExclusive(true);
}

}  // namespace

SettingsBinding::SettingsBinding(QWidget& form, Document& document,
                                 std::initializer_list<SettingPlace> places, Guard guard,
                                 QObject* parent)
    : QObject(parent), form_(form), document_(document), guard_(std::move(guard)) {
    // `places` is read in this loop alone and not kept. A descriptor with no control name, or
    // whose control the form lacks, is passed over, so a form may hold just some of the settings
    // of its places.
    for (const SettingDescriptor& setting : SettingsTable()) {
        if (std::find(places.begin(), places.end(), setting.place) == places.end() ||
            setting.control.empty()) {
            continue;
        }
        QObject* control = form_.findChild<QObject*>(nameOf(setting.control));
        if (control == nullptr) {
            continue;
        }
        QObject* second = setting.secondControl.empty()
                              ? nullptr
                              : form_.findChild<QObject*>(nameOf(setting.secondControl));
        const Bound bound{&setting, control, second};
        bound_.push_back(bound);
        bind(bound);
    }
    // The signals are connected by now, so filling the controls fires them; showing_ keeps those
    // calls from reaching the document.
    showAll();
}

void SettingsBinding::write(const std::function<void()>& edit) {
    // The test runs when the signal arrives, which works because Qt calls these slots directly,
    // while show() is still inside its setter. A queued connection would arrive after showing_ had
    // dropped and write the shown value back.
    if (!showing_) {
        guard_(edit);
    }
}

void SettingsBinding::bind(const Bound& b) {
    // The slots below capture this reference, which leads to the table's entry. They must not
    // capture `b`: it refers to a local of the constructor's loop that is gone when a signal
    // comes.
    const SettingDescriptor& setting = *b.setting;
    if (auto* widget = qobject_cast<QWidget*>(b.control); widget && !setting.toolTip.empty()) {
        widget->setToolTip(utf8(setting.toolTip));
    }
    switch (setting.kind) {
        case SettingKind::Text:
        case SettingKind::Number: {
            auto* edit = qobject_cast<QLineEdit*>(b.control);
            if (edit == nullptr) {
                return;
            }
            // A length of 0 sets no limit here.
            if (setting.maxLength > 0) {
                SetInputLimit(edit, setting.maxLength);
            }
            if (setting.digitsOnly) {
                // The filter sees key presses; other changes to the text, a paste for instance,
                // reach the document through textChanged.
                edit->installEventFilter(this);
            }
            // With `this` as the context object, Qt drops the connection when the binding is
            // destroyed, so the slot cannot run on a dead binding.
            connect(edit, &QLineEdit::textChanged, this, [this, edit, &setting] {
                write([this, edit, &setting] {
                    document_.setText(setting, editBytes(*edit, setting.kind));
                });
            });
            break;
        }
        case SettingKind::Memo: {
            auto* memo = qobject_cast<QPlainTextEdit*>(b.control);
            if (memo == nullptr) {
                return;
            }
            connect(memo, &QPlainTextEdit::textChanged, this, [this, memo, &setting] {
                write([this, memo, &setting] {
                    document_.setText(setting, MemoBytes(PlainText(*memo)));
                });
            });
            break;
        }
        case SettingKind::Flag: {
            auto* box = qobject_cast<QAbstractButton*>(b.control);
            if (box == nullptr) {
                return;
            }
            connect(box, &QAbstractButton::toggled, this, [this, &setting](bool on) {
                write([this, &setting, on] { document_.setFlag(setting, on); });
            });
            break;
        }
        case SettingKind::Choice: {
            // The button or menu item turned on decides; the other one's
            // turning off follows.
            const auto choose = [this, &setting](int choice) {
                // Switching from one control to the other fires toggled twice, off and on. Acting
                // on the "on" signal gives one write per switch: turning the second control on
                // writes 1, and the first one's "off" writes nothing.
                return [this, &setting, choice](bool on) {
                    if (on) {
                        write([this, &setting, choice] { document_.setChoice(setting, choice); });
                    }
                };
            };
            auto* first = qobject_cast<QAbstractButton*>(b.control);
            auto* second = qobject_cast<QAbstractButton*>(b.second);
            if (first != nullptr && second != nullptr) {
                connect(first, &QAbstractButton::toggled, this, choose(0));
                connect(second, &QAbstractButton::toggled, this, choose(1));
                return;
            }
            // Reached when the two controls are not both buttons: QAction is no QAbstractButton,
            // so menu items need casts and connections of their own.
            auto* firstItem = qobject_cast<QAction*>(b.control);
            auto* secondItem = qobject_cast<QAction*>(b.second);
            if (firstItem != nullptr && secondItem != nullptr) {
                connect(firstItem, &QAction::toggled, this, choose(0));
                connect(secondItem, &QAction::toggled, this, choose(1));
            }
            break;
        }
    }
}

// Finds the entry by address, not by content, so `setting` must be the table's own element; a copy
// of it gives nullptr.
QObject* SettingsBinding::control(const SettingDescriptor& setting) const {
    for (const Bound& b : bound_) {
        if (b.setting == &setting) {
            return b.control;
        }
    }
    return nullptr;
}

void SettingsBinding::show(const SettingDescriptor& setting) {
    for (const Bound& b : bound_) {
        if (b.setting != &setting) {
            continue;
        }
        // Setting a control's value emits its change signal before the setter returns, so the flag
        // has to cover the whole switch. Without it, showing a value would run the guard and set
        // the document again.
        showing_ = true;
        switch (setting.kind) {
            case SettingKind::Text:
            case SettingKind::Number:
                if (auto* edit = qobject_cast<QLineEdit*>(b.control)) {
                    // The user's own edit already holds it (a typed "&#8594;"
                    // as much as a typed arrow); setting it again would move
                    // the caret. A number text shows its bytes as they are.
                    const std::string& bytes = document_.text(setting);
                    // The comparison uses the same conversion as the write, so text the user has
                    // just typed compares equal to the bytes it produced and the field is left
                    // alone.
                    if (editBytes(*edit, setting.kind) != bytes) {
                        edit->setText(setting.kind == SettingKind::Number
                                          ? toQString(bytes)
                                          : toEditableQString(bytes));
                    }
                }
                break;
            case SettingKind::Memo:
                if (auto* memo = qobject_cast<QPlainTextEdit*>(b.control)) {
                    // Compared as bytes: a reference typed as such stays as typed.
                    const std::string& bytes = document_.text(setting);
                    // setPlainText() would also clear the memo's undo history and move the cursor
                    // to the start, so it runs just when the bytes differ.
                    if (MemoBytes(PlainText(*memo)) != bytes) {
                        memo->setPlainText(MemoText(bytes));
                    }
                }
                break;
            case SettingKind::Flag:
                if (auto* box = qobject_cast<QAbstractButton*>(b.control)) {
                    box->setChecked(document_.flag(setting));
                }
                break;
            case SettingKind::Choice: {
                auto* first = qobject_cast<QAbstractButton*>(b.control);
                auto* second = qobject_cast<QAbstractButton*>(b.second);
                const int choice = document_.choice(setting);
                if (first != nullptr && second != nullptr) {
                    // Going from choice 0 to 1 unchecks the first button while the second is still
                    // off, a state an exclusive group would refuse; hence the helper above. A
                    // value other than 0 and 1 leaves both buttons off, whereas the menu items
                    // below treat whatever is not 0 as the second.
                    setChecked(first, choice == 0);
                    setChecked(second, choice == 1);
                }
                auto* firstItem = qobject_cast<QAction*>(b.control);
                auto* secondItem = qobject_cast<QAction*>(b.second);
                if (firstItem != nullptr && secondItem != nullptr) {
                    // The item turned on first: its exclusive group turns the
                    // other one off.
                    (choice == 0 ? firstItem : secondItem)->setChecked(true);
                    (choice == 0 ? secondItem : firstItem)->setChecked(false);
                }
                break;
            }
        }
        showing_ = false;
        return;
    }
}

void SettingsBinding::showAll() {
    for (const Bound& b : bound_) {
        show(*b.setting);
    }
}

void SettingsBinding::filterNumberKey(QChar& key) {
    // Codes below 32 pass unchanged, so that editing keys such as Backspace (8) and Return (13)
    // keep working in a digits-only field.
    if (key.unicode() < 32) {
        return;
    }
    if (key >= QLatin1Char('0') && key <= QLatin1Char('9')) {
        return;
    }
    // The null character is the mark eventFilter() looks for: "7" stays as it is, "a" becomes null
    // and its key press is dropped.
    key = QChar(0);
}

// Runs for the line edits bind() installed it on, before they see the event. Returning true ends
// the event there, so the edit does not change and no textChanged follows. Keys without text, such
// as the arrows, go on to the edit.
bool SettingsBinding::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* keyEvent = static_cast<QKeyEvent*>(event);
        const QString text = keyEvent->text();
        // Ctrl combinations are control characters (Ctrl+V is code 22), even
        // where the platform reports the letter.
        if (!text.isEmpty() && !(keyEvent->modifiers() & Qt::ControlModifier)) {
            // `c` is a copy, so the filter changes nothing in the event itself. One refused
            // character drops the whole key press, even if it carries several.
            for (QChar c : text) {
                filterNumberKey(c);
                if (c.isNull()) {
                    return true;  // swallowed
                }
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace kalupa
