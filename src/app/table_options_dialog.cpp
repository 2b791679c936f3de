#include "app/table_options_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSet>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <initializer_list>
#include <map>

#include "app/length_validator.h"
#include "document/document.h"
#include "document/presets.h"
#include "qt_text/qt_text.h"

namespace kalupa {
namespace {

QString utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A tooltip that shows its "<" and "&" as they are: a tooltip that looks like
// markup would be drawn as markup.
QString plainTip(std::string_view text) {
    return QStringLiteral("<p>") + utf8(text).toHtmlEscaped() + QStringLiteral("</p>");
}

// The groups of the dialog, in their order: what the settings are about.
enum class OptionGroup { Reading, Markup, Accessibility };

const char* groupTitle(OptionGroup group) {
    switch (group) {
        case OptionGroup::Reading:
            return "Čtení tabulek";
        case OptionGroup::Accessibility:
            return "Přístupnost";
        case OptionGroup::Markup:
            break;
    }
    return "Značky tabulky";
}

// A setting's group; a setting not named here is about the markup.
OptionGroup groupOf(const SettingDescriptor& setting) {
    auto isOneOf = [&](std::initializer_list<SettingKey> keys) {
        return std::any_of(keys.begin(), keys.end(),
                           [&](SettingKey key) { return &setting == &Setting(key); });
    };
    if (isOneOf({SettingKey::spreadsheetCells, SettingKey::cellBreak, SettingKey::htmlPaste,
                 SettingKey::keepCellMarkup, SettingKey::htmlAlignment, SettingKey::csvSeparator,
                 SettingKey::rememberAlignment})) {
        return OptionGroup::Reading;
    }
    if (isOneOf({SettingKey::accessibleHeaders, SettingKey::headerColumns, SettingKey::headerIds,
                 SettingKey::headerIdPrefix})) {
        return OptionGroup::Accessibility;
    }
    return OptionGroup::Markup;
}

// Gives the dialog's captions their Alt letters: each caption takes its first
// letter of A to Z that no caption before it took, its own "&" kept as an
// "&". A caption whose letters are all taken gets none.
class AccessKeys {
public:
    explicit AccessKeys(const QString& taken) {
        for (const QChar c : taken) {
            used_.insert(c.toLower());
        }
    }
    QString caption(std::string_view text) {
        const QString plain = utf8(text);
        QString out;
        bool marked = false;
        for (const QChar c : plain) {
            const QChar lower = c.toLower();
            if (!marked && lower >= QLatin1Char('a') && lower <= QLatin1Char('z') &&
                !used_.contains(lower)) {
                used_.insert(lower);
                out += QLatin1Char('&');
                marked = true;
            }
            out += c == QLatin1Char('&') ? QStringLiteral("&&") : QString(c);
        }
        return out;
    }

    // A caption without a letter, its "&" kept as an "&".
    static QString plain(std::string_view text) {
        return utf8(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
    }

private:
    QSet<QChar> used_;
};

}  // namespace

TableOptionsDialog::TableOptionsDialog(const Document& document, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("formMoznosti"));
    setWindowTitle(utf8("Možnosti tabulky"));
    // Three groups side by side, each a form of the table's rows it holds,
    // in the table's order; "H" stays for the HTML5 button.
    const std::array groups = {OptionGroup::Reading, OptionGroup::Markup,
                               OptionGroup::Accessibility};
    AccessKeys keys(QStringLiteral("h"));
    auto* columns = new QHBoxLayout;
    std::map<OptionGroup, QFormLayout*> forms;
    for (const OptionGroup group : groups) {
        auto* box = new QGroupBox(utf8(groupTitle(group)), this);
        box->setObjectName(QStringLiteral("gbMoznosti%1").arg(static_cast<int>(group)));
        forms[group] = new QFormLayout(box);
        columns->addWidget(box, 0, Qt::AlignTop);
    }
    for (const SettingDescriptor& setting : SettingsTable()) {
        if (setting.place != SettingPlace::OptionsDialog) {
            continue;
        }
        QFormLayout* form = forms.at(groupOf(setting));
        QWidget* widget = nullptr;
        QRadioButton* second = nullptr;
        if (setting.kind == SettingKind::Flag) {
            auto* box = new QCheckBox(keys.caption(setting.caption), this);
            box->setChecked(document.flag(setting));
            form->addRow(box);
            widget = box;
        } else if (setting.kind == SettingKind::Choice) {
            // Two exclusive buttons side by side after the row's label. The
            // label holds the Alt letter, as a field's does: it reaches the
            // button that is down, and the arrow keys choose the other. The
            // dialog's letters are nearly all taken, and one letter keeps
            // the other controls' letters as they were.
            auto* pair = new QWidget(this);
            auto* row = new QHBoxLayout(pair);
            row->setContentsMargins(0, 0, 0, 0);
            auto* first = new QRadioButton(AccessKeys::plain(setting.firstCaption), pair);
            second = new QRadioButton(AccessKeys::plain(setting.secondCaption), pair);
            auto* group = new QButtonGroup(pair);
            group->addButton(first);
            group->addButton(second);
            first->setChecked(document.choice(setting) == 0);
            second->setChecked(document.choice(setting) == 1);
            row->addWidget(first);
            row->addWidget(second);
            row->addStretch();
            second->setObjectName(
                QString::fromLatin1(setting.secondControl.data(),
                                    static_cast<qsizetype>(setting.secondControl.size())));
            second->setToolTip(plainTip(setting.toolTip));
            pair->setToolTip(plainTip(setting.toolTip));
            auto* label = new QLabel(keys.caption(setting.caption), this);
            auto followChoice = [label, first, second] {
                label->setBuddy(second->isChecked() ? second : first);
            };
            form->addRow(label, pair);
            followChoice();
            connect(group, &QButtonGroup::buttonToggled, label, followChoice);
            widget = first;
        } else {
            // A number text shows its bytes as they are.
            const std::string bytes = document.text(setting);
            auto* edit = new QLineEdit(
                setting.kind == SettingKind::Number ? toQString(bytes) : toEditableQString(bytes),
                this);
            if (setting.digitsOnly) {
                edit->setValidator(new QRegularExpressionValidator(
                    QRegularExpression(QStringLiteral("[0-9]*")), edit));
                if (setting.maxLength > 0) {
                    edit->setMaxLength(setting.maxLength);
                }
            } else if (setting.maxLength > 0) {
                // The limit binds typing: a longer text loaded (a caption
                // taken from a page) stays whole, also through OK.
                SetInputLimit(edit, setting.maxLength);
            }
            // A long text, such as the caption, gets room to be read.
            if (setting.maxLength > 50) {
                edit->setMinimumWidth(260);
            }
            // The label's letter reaches the field (its buddy).
            form->addRow(keys.caption(setting.caption), edit);
            widget = edit;
        }
        widget->setObjectName(QString::fromLatin1(setting.control.data(),
                                                  static_cast<qsizetype>(setting.control.size())));
        widget->setToolTip(plainTip(setting.toolTip));
        controls_.push_back({&setting, widget, second});
    }
    // A control enabled by flags follows them: enabled while any is on.
    for (const Control& control : controls_) {
        if (control.setting->enabledBy.empty()) {
            continue;
        }
        QList<QCheckBox*> boxes;
        for (const Control& flag : controls_) {
            for (const QString& key :
                 QString::fromLatin1(control.setting->enabledBy.data(),
                                     static_cast<qsizetype>(control.setting->enabledBy.size()))
                     .split(QLatin1Char('|'))) {
                // Only a flag's box enables: a choice's button is no box.
                auto* box = qobject_cast<QCheckBox*>(flag.widget);
                if (box != nullptr &&
                    QString::fromLatin1(flag.setting->key.data(),
                                        static_cast<qsizetype>(flag.setting->key.size())) == key) {
                    boxes << box;
                }
            }
        }
        QWidget* widget = control.widget;
        auto follow = [boxes, widget] {
            widget->setEnabled(std::any_of(boxes.begin(), boxes.end(),
                                           [](const QCheckBox* box) { return box->isChecked(); }));
        };
        follow();
        for (QCheckBox* box : boxes) {
            connect(box, &QCheckBox::toggled, widget, follow);
        }
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Storno"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // The preset is chosen here and applied with OK, before the dialog's own
    // values, so that Storno leaves everything as it was.
    html5_ = buttons->addButton(QStringLiteral("&HTML5"), QDialogButtonBox::ActionRole);
    html5_->setObjectName(QStringLiteral("btnHtml5"));
    html5_->setCheckable(true);
    html5_->setToolTip(
        plainTip("Předvolba pro dnešní web: tabulka bez <center> a valign, zarovnání třídami v "
                 "uvozovkách, soubory v UTF-8 a testovací stránka s <!DOCTYPE html> a styly, které "
                 "tabulku vystředí. Mění jen nastavení; lze je pak dál upravit."));
    auto* note = new QLabel(
        utf8("Po stisku OK se nastaví předvolba HTML5 (parametry buněk, tabulky a testovací "
             "stránky, kódování UTF-8)."),
        this);
    note->setObjectName(QStringLiteral("lblHtml5"));
    note->setWordWrap(true);
    note->setVisible(false);
    connect(html5_, &QPushButton::toggled, note, &QWidget::setVisible);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addWidget(note);
    layout->addWidget(buttons);
}

void TableOptionsDialog::apply(Document& document) const {
    if (html5_->isChecked()) {
        ApplyPreset(Preset::Html5, document);
    }
    for (const Control& control : controls_) {
        if (control.setting->kind == SettingKind::Flag) {
            document.setFlag(*control.setting,
                             static_cast<QCheckBox*>(control.widget)->isChecked());
        } else if (control.setting->kind == SettingKind::Choice) {
            // Neither button down (a choice that held neither) keeps it so.
            if (static_cast<QRadioButton*>(control.widget)->isChecked()) {
                document.setChoice(*control.setting, 0);
            } else if (control.second->isChecked()) {
                document.setChoice(*control.setting, 1);
            }
        } else {
            document.setText(*control.setting,
                             fromQString(static_cast<QLineEdit*>(control.widget)->text()));
        }
    }
}

}  // namespace kalupa
