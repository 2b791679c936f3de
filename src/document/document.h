#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cells/alignment.h"
#include "cells/cell_table.h"
#include "document/column_table.h"
#include "document/settings.h"
#include "document/settings_table.h"

namespace kalupa {

// The window's place on the screen, as the parameter file keeps it.
struct WindowBounds {
    int top = 0;
    int left = 0;
    int width = 0;
    int height = 0;
};

// Everything a document holds but its window bounds, in parts that states
// taken one after another share while they are unchanged: what an undo step
// keeps of the document before and after a command.
struct DocumentState {
    std::shared_ptr<const Settings> settings;
    std::shared_ptr<const CellTable> cells;
    std::shared_ptr<const ColumnTable> columns;
    std::string rememberedAlignment;
    std::string importedAlignment;
};

// What a document tells the window that shows it. Every call happens inside
// the operation that caused it, before that operation goes on.
class DocumentListener {
public:
    virtual ~DocumentListener() = default;
    // A setting's value changed: through its control, a load, or an operation
    // (a count set by the conversion to cells, a write-back of the generator).
    virtual void settingChanged(const SettingDescriptor& /*setting*/) {}
    // The alignment shown for the selected column changed.
    virtual void alignmentShown(std::optional<Align> /*align*/) {}
    // A message of the program's own, shown modally.
    virtual void showMessage(const std::string& /*text*/) {}
};

// What Kalupa converts: the settings, the table of cells with its counts and
// column alignments, the column table, and the window's bounds. The window
// shows one and writes its user's edits into it; kalupa-convert fills one
// from its files and options. A new document holds the defaults of the
// settings table.
class Document : private CellTableListener {
public:
    Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;
    ~Document() override;

    void setListener(DocumentListener* listener) { listener_ = listener; }

    Settings& settings() { return settings_; }
    const Settings& settings() const { return settings_; }
    CellTable& cells() { return cells_; }
    const CellTable& cells() const { return cells_; }
    ColumnTable& columns() { return columns_; }
    const ColumnTable& columns() const { return columns_; }
    WindowBounds& bounds() { return bounds_; }
    const WindowBounds& bounds() const { return bounds_; }

    // Data rows and columns of the table of cells.
    int rowCount() const { return cells_.grid.rowCount() - 1; }
    int columnCount() const { return cells_.grid.columnCount() - 1; }
    // The header rows and the group size as the user wrote them.
    const std::string& headerRowsText() const { return cells_.countText(CountField::HeaderRows); }
    const std::string& groupSizeText() const { return cells_.countText(CountField::GroupSize); }

    // The text of a data cell, columns and rows from 1.
    std::string_view cellText(int column, int row) const { return cells_.grid.cell(column, row); }
    void setCellText(int column, int row, std::string_view text);

    // Cuts `text` into the table of cells, as the settings say it is read.
    void convertText(std::string text);
    // The same for a text others hold too, which the cells then share.
    void convertText(std::shared_ptr<const std::string> text);
    // Rows of cell texts read from elsewhere (an HTML page, a CSV file) as the
    // table of cells.
    void setCells(CellRows rows) { cells_.setCells(std::move(rows)); }
    void reverseRows() { cells_.reverseRows(); }
    void reverseColumns() { cells_.reverseColumns(); }
    void transpose() { cells_.transpose(); }
    void selectCell(int column, int row) { cells_.selectCell(column, row); }
    // The user's choice of an alignment, remembered (rememberedAlignment).
    void chooseAlignment(Align align);
    void setAlignment(int column, Align align) { cells_.setAlignment(column, align); }
    Align alignment(int column) const;

    // The alignment codes of the columns as the user last chose them, or as
    // the own settings file kept them; with rememberAlignment on, a
    // conversion to as many columns as it has codes takes them. Empty: none.
    const std::string& rememberedAlignment() const { return rememberedAlignment_; }
    void setRememberedAlignment(std::string codes) { rememberedAlignment_ = std::move(codes); }
    // The alignment codes a table from HTML brought with the input (" " for
    // a column it says nothing of): the next conversion to as many columns
    // gives them, over the remembered ones. Empty: none.
    const std::string& importedAlignment() const { return importedAlignment_; }
    void setImportedAlignment(std::string codes) { importedAlignment_ = std::move(codes); }
    // Gives each data column the code `codes` has for it, when there are as
    // many codes as columns.
    void applyAlignment(const std::string& codes);

    // A setting's value, by its descriptor (the functions of its kind).
    std::string text(const SettingDescriptor& setting) const;
    void setText(const SettingDescriptor& setting, std::string value);
    bool flag(const SettingDescriptor& setting) const;
    void setFlag(const SettingDescriptor& setting, bool on);
    int choice(const SettingDescriptor& setting) const;
    void setChoice(const SettingDescriptor& setting, int option);

    // A setting that a table brings with it (its caption, its header rows,
    // footer rows and header columns) set as the table says, the value it
    // had kept aside: the next table (forgetTableSettings) gives that value
    // back and the settings files store it, so that what came with one table
    // reaches no other table and no later session. Any other set of the
    // setting makes the value the user's.
    void setTextFromTable(const SettingDescriptor& setting, std::string value);
    // The settings a table brought, back to their values before it.
    void forgetTableSettings();
    // A text setting as the settings files keep it: its value before a table
    // set it, else its value.
    std::string storedText(const SettingDescriptor& setting) const;
    // Back to a state taken before; a part left empty stays as it is. The
    // listener hears of every setting whose value the restore changed and of
    // the alignment shown.
    void restore(const DocumentState& state);

    // A setting of the own settings file was set since the file was read:
    // the file's next save writes it.
    bool ownFileChanged(const SettingDescriptor& setting) const;
    // The own settings file holds what the document holds.
    void clearOwnFileChanges();

private:
    void countTextSet(CountField field, const std::string& text) override;
    void alignmentShown(std::optional<Align> align) override;
    void showMessage(const std::string& text) override;
    void changed(const SettingDescriptor& setting);

    Settings settings_;
    CellTable cells_;
    ColumnTable columns_;
    WindowBounds bounds_;
    std::vector<bool> ownFileChanged_;
    std::string rememberedAlignment_;
    std::string importedAlignment_;
    DocumentListener* listener_ = nullptr;
    struct TableValue {
        const SettingDescriptor* setting;
        std::string before;
    };
    std::vector<TableValue> beforeTable_;  // the settings a table set
    bool settingFromTable_ = false;
};

}  // namespace kalupa
