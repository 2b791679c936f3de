#pragma once

#include <QString>
#include <functional>

#include "cells/cell_table.h"
#include "html/column_table.h"
#include "params/param_file.h"

class QLineEdit;
class QWidget;

namespace kalupa {

// The parameter file's view of the main window: settings are read from and
// written to the controls, found by their object names (the names the core's
// field tables use); the count fields go through the core's setters so their
// change operations run, as when the user types.
class WidgetParamTarget : public ParamTarget {
public:
    // `afterColumnCount` runs after ePocetSloupcu was set, so the window can
    // mirror the text and resize the view.
    WidgetParamTarget(QWidget& window, CellTable& cells, ColumnTable& columns,
                      std::function<void()> afterColumnCount);

    int bound(Bound which) const override;
    void setBound(Bound which, int value) override;
    std::string text(std::string_view name) const override;
    void setText(std::string_view name, std::string value) override;
    bool checked(std::string_view name) const override;
    void setChecked(std::string_view name, bool on) override;
    std::string columnCell(int col, int row) const override;
    void setColumnCell(int col, int row, std::string value) override;
    std::string memo(std::string_view name) const override;
    void setMemo(std::string_view name, std::string value) override;

private:
    QWidget& window_;
    CellTable& cells_;
    ColumnTable& columns_;
    std::function<void()> afterColumnCount_;
};

// The text of a multi-line control as Windows-1250 with CR LF line breaks, and
// back. The control keeps one line break per line; the conversion cuts lines at
// CR LF, lone CR and lone LF alike.
std::string MemoBytes(const QString& plainText);

// The text of a one-line control as Windows-1250. The number fields (the
// counts, eMezeraPocet, ePocetSloupcu, eVAlignMax) hold no markup: a character
// Windows-1250 lacks becomes "?" there, a reference in every other field.
std::string EditBytes(const QLineEdit& edit);
QString MemoText(std::string_view bytes);
// The line breaks of `bytes` as the control keeps them: each CR LF, lone CR and
// lone LF becomes one LF, in place.
void ToMemoLineBreaks(std::string& bytes);
// LF line breaks as CR LF.
std::string WithCrLf(std::string_view bytes);

}  // namespace kalupa
