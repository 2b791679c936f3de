#pragma once

#include <QDialog>

#include "params/table_options.h"

class QCheckBox;
class QLineEdit;

namespace kalupa {

// "Možnosti tabulky": the table options that the parameter file has no line
// for (spreadsheet cells and their line break text, escaping, the caption).
// Shows the options it is given; options() reads them back.
class TableOptionsDialog : public QDialog {
    Q_OBJECT
public:
    explicit TableOptionsDialog(const TableOptions& options, QWidget* parent = nullptr);

    TableOptions options() const;

private:
    QCheckBox* chbSpreadsheet_ = nullptr;
    QLineEdit* eCellBreak_ = nullptr;
    QCheckBox* chbEscape_ = nullptr;
    QLineEdit* eCaption_ = nullptr;
};

}  // namespace kalupa
