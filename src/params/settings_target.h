#pragma once

#include <array>

#include "cells/cell_table.h"
#include "html/column_table.h"
#include "html/jsettings.h"
#include "params/param_file.h"

namespace kalupa {

// Everything the parameter file holds, without a window: the settings, the
// Cells tab with its counts, the column table and the window bounds as plain
// numbers. The converter loads its parameter file into this.
class SettingsTarget : public ParamTarget {
public:
    SettingsTarget(JSettings& settings, CellTable& cells, ColumnTable& columns)
        : settings_(settings), cells_(cells), columns_(columns) {}

    int bound(Bound which) const override { return bounds_[static_cast<std::size_t>(which)]; }
    void setBound(Bound which, int value) override {
        bounds_[static_cast<std::size_t>(which)] = value;
    }
    std::string text(std::string_view name) const override;
    void setText(std::string_view name, std::string value) override;
    bool checked(std::string_view name) const override;
    void setChecked(std::string_view name, bool on) override;
    std::string columnCell(int col, int row) const override;
    void setColumnCell(int col, int row, std::string value) override;
    std::string memo(std::string_view name) const override;
    void setMemo(std::string_view name, std::string value) override;

private:
    std::string* settingsText(std::string_view name) const;

    JSettings& settings_;
    CellTable& cells_;
    ColumnTable& columns_;
    std::array<int, 4> bounds_{};
};

}  // namespace kalupa
