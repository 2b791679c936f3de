/*
 * Builds the dialog for the table options and converts between TableOptions and its widgets. The
 * constructor fills the controls from the options it is given, and options() builds a new value
 * from what they show. Nothing is written back by the dialog itself, so a caller that gets Cancel
 * simply does not call options().
 */
#include "app/table_options_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "commands/qt_text.h"

namespace kalupa {
namespace {

QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

// A tooltip that shows its "<" and "&" as they are: a tooltip that looks like
// markup would be drawn as markup.
QString plainTip(const char* text) {
    // Escaping comes first, then the paragraph element makes Qt treat the whole as rich text,
    // which also lets long tips wrap. A "<" in the text becomes "&lt;" and is drawn as "<" again.
    return QStringLiteral("<p>") + utf8(text).toHtmlEscaped() + QStringLiteral("</p>");
}

}  // namespace

// The controls and the button box are children of the dialog, which deletes them; the member
// pointers only give options() access to them.
TableOptionsDialog::TableOptionsDialog(const TableOptions& options, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("formMoznosti"));
    setWindowTitle(utf8("Možnosti tabulky"));

    chbSpreadsheet_ = new QCheckBox(utf8("Buňky z tabulkového procesoru"), this);
    chbSpreadsheet_->setObjectName(QStringLiteral("chbBunkyTabulkovehoProcesoru"));
    chbSpreadsheet_->setToolTip(
        plainTip("„Konverze do buněk“ čte buňky tak, jak je kopíruje Calc, Excel nebo Tabulky "
                 "Google: buňka v uvozovkách sahá až k uzavírací uvozovce, přes tabulátory i konce "
                 "řádků, a \"\" v ní je jedna uvozovka."));
    chbSpreadsheet_->setChecked(options.reading.spreadsheetCells);

    eCellBreak_ = new QLineEdit(toQString(options.reading.cellBreak), this);
    eCellBreak_->setObjectName(QStringLiteral("eZalomeniVBunce"));
    // The limit counts characters and applies to the text passed in above as well as to typing.
    eCellBreak_->setMaxLength(50);
    eCellBreak_->setToolTip(
        plainTip("Text, kterým se nahradí konec řádku uvnitř buňky v uvozovkách."));
    // The first state is set by hand, because the box was checked before the connection below
    // existed and its signal reached nobody. From then on toggled keeps the two in step.
    eCellBreak_->setEnabled(options.reading.spreadsheetCells);
    connect(chbSpreadsheet_, &QCheckBox::toggled, eCellBreak_, &QWidget::setEnabled);

    // "&&": a single "&" would mark the next letter as the shortcut.
    chbEscape_ = new QCheckBox(utf8("Převést < > && na entity"), this);
    chbEscape_->setObjectName(QStringLiteral("chbEntity"));
    chbEscape_->setToolTip(
        plainTip("V textu buněk se & zapíše jako &amp;, < jako &lt; a > jako &gt;, takže je "
                 "prohlížeč ukáže jako znaky. Texty před a za obsahem, parametry a výplň prázdných "
                 "buněk zůstávají, jak jsou."));
    chbEscape_->setChecked(options.escapeMarkup);

    eCaption_ = new QLineEdit(toQString(options.caption), this);
    eCaption_->setObjectName(QStringLiteral("eTitulek"));
    eCaption_->setMaxLength(200);
    eCaption_->setMinimumWidth(260);
    eCaption_->setToolTip(
        plainTip("Když není prázdný, zapíše se jako <caption> hned za značku <table>."));

    auto* form = new QFormLayout;
    form->addRow(chbSpreadsheet_);
    form->addRow(utf8("Zalomení v buňce:"), eCellBreak_);
    form->addRow(chbEscape_);
    form->addRow(utf8("Titulek tabulky:"), eCaption_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // The labels are set explicitly, so they read the same whether or not Qt's translations were
    // loaded.
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Storno"));
    // Both buttons only end the dialog, with Accepted or Rejected as the result of exec().
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    // Adding the form to the dialog's layout makes it a child layout, which the outer one then
    // owns.
    layout->addLayout(form);
    layout->addWidget(buttons);
}

TableOptions TableOptionsDialog::options() const {
    // Starts from the defaults, so a TableOptions field without a control here comes back with its
    // default value, not with the one passed to the constructor.
    TableOptions options;
    options.reading.spreadsheetCells = chbSpreadsheet_->isChecked();
    // Read even while the field is disabled, so the text survives switching the spreadsheet cells
    // off.
    options.reading.cellBreak = fromQString(eCellBreak_->text());
    options.escapeMarkup = chbEscape_->isChecked();
    options.caption = fromQString(eCaption_->text());
    return options;
}

}  // namespace kalupa
