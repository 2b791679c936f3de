/*
 * Joins the settings, the table of cells and the column table into one document and reports
 * changes to a single optional listener. Setters write through a setting's descriptor and then
 * call changed(), which marks settings of the own file and notifies. The cell table reports back
 * through the private listener methods, which pass its news on. Values brought by a table are
 * tracked beside the user's own, so that they can be undone and kept out of the stored settings.
 */
#include "document/document.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace kalupa {
namespace {

// Works by address, so `setting` must be an element of SettingsTable() itself; a copy would give a
// meaningless index.
std::size_t indexOf(const SettingDescriptor& setting) {
    return static_cast<std::size_t>(&setting - SettingsTable().data());
}

const SettingDescriptor& countSetting(CountField field) {
    switch (field) {
        case CountField::Rows:
            return Setting(SettingKey::rows);
        case CountField::Columns:
            return Setting(SettingKey::columns);
        case CountField::HeaderRows:
            return Setting(SettingKey::headerRows);
        case CountField::GroupSize:
            break;
    }
    return Setting(SettingKey::groupSize);
}

// A setting's value as one comparable text, whatever its kind.
std::string valueText(const Document& document, const SettingDescriptor& setting) {
    switch (setting.kind) {
        case SettingKind::Flag:
            return document.flag(setting) ? "1" : "0";
        case SettingKind::Choice:
            return std::to_string(document.choice(setting));
        case SettingKind::Text:
        case SettingKind::Number:
        case SettingKind::Memo:
            break;
    }
    return document.text(setting);
}

}  // namespace

// The marks are sized before the body runs, because changed() indexes them without a check.
Document::Document() : ownFileChanged_(SettingsTable().size(), false) {
    cells_.setListener(this);
    columns_.writeTitles();
    columns_.numberRows();
    ApplyDefaults(*this);
}

Document::~Document() {
    // The cell table is a member and outlives this body, so it must not keep pointing at a
    // document that is being destroyed.
    cells_.setListener(nullptr);
}

void Document::setCellText(int column, int row, std::string_view text) {
    cells_.grid.setCell(column, row, text);
}

void Document::convertText(std::string text) {
    convertText(std::make_shared<const std::string>(std::move(text)));
}

void Document::convertText(std::shared_ptr<const std::string> text) {
    CellReading reading;
    reading.spreadsheetCells = settings_.spreadsheetCells;
    reading.cellBreak = settings_.readingCellBreak();
    cells_.convertText(std::move(text), reading);
    // The order decides who wins: the imported codes come second and override the remembered ones,
    // except where they hold a space.
    if (settings_.rememberAlignment) {
        applyAlignment(rememberedAlignment_);
    }
    applyAlignment(importedAlignment_);
}

void Document::applyAlignment(const std::string& codes) {
    // Codes made for another number of columns are ignored as a whole, never applied in part. The
    // first code belongs to column 1, as column 0 holds no data.
    if (codes.empty() || codes.size() != static_cast<std::size_t>(columnCount())) {
        return;
    }
    for (std::size_t c = 0; c < codes.size(); ++c) {
        if (codes[c] != ' ') {
            cells_.setAlignment(static_cast<int>(c) + 1, AlignOf(codes[c]));
        }
    }
}

void Document::chooseAlignment(Align align) {
    cells_.chooseAlignment(align);
    // Takes the codes of all columns, not just the chosen one. Alignments set through
    // applyAlignment() do not come this way and leave the remembered codes alone.
    rememberedAlignment_ = cells_.columnAlignment;
}

Align Document::alignment(int column) const {
    const std::string& codes = cells_.columnAlignment;
    return column >= 1 && static_cast<std::size_t>(column) <= codes.size()
               ? AlignOf(codes[static_cast<std::size_t>(column - 1)])
               : Align::Left;
}

std::string Document::text(const SettingDescriptor& setting) const {
    return setting.access.text(*this);
}

void Document::setText(const SettingDescriptor& setting, std::string value) {
    // A set from outside setTextFromTable() makes the value the user's, so the one kept aside is
    // dropped and storedText() returns the new value.
    if (!settingFromTable_) {
        std::erase_if(beforeTable_, [&](const TableValue& v) { return v.setting == &setting; });
    }
    setting.access.setText(*this, std::move(value));
    changed(setting);
}

void Document::setTextFromTable(const SettingDescriptor& setting, std::string value) {
    // Only the first value is kept aside. If the user's "1" is replaced by a table's "2" and then
    // "3", storedText() still gives "1" and forgetTableSettings() brings "1" back.
    const bool kept = std::any_of(beforeTable_.begin(), beforeTable_.end(),
                                  [&](const TableValue& v) { return v.setting == &setting; });
    if (!kept) {
        beforeTable_.push_back({&setting, text(setting)});
    }
    settingFromTable_ = true;
    try {
        setText(setting, std::move(value));
    } catch (...) {
        // Left on, the flag would make later edits by the user pass for a table's.
        settingFromTable_ = false;
        throw;
    }
    settingFromTable_ = false;
}

void Document::forgetTableSettings() {
    // setText() erases from beforeTable_, so the loop must run over a list of its own. The clear()
    // gives the moved-from vector a known, empty state.
    std::vector<TableValue> values = std::move(beforeTable_);
    beforeTable_.clear();
    for (TableValue& value : values) {
        setText(*value.setting, std::move(value.before));
    }
}

std::string Document::storedText(const SettingDescriptor& setting) const {
    for (const TableValue& value : beforeTable_) {
        if (value.setting == &setting) {
            return value.before;
        }
    }
    return text(setting);
}

bool Document::flag(const SettingDescriptor& setting) const {
    return setting.access.flag(*this);
}

void Document::setFlag(const SettingDescriptor& setting, bool on) {
    setting.access.setFlag(*this, on);
    changed(setting);
}

int Document::choice(const SettingDescriptor& setting) const {
    return setting.access.choice(*this);
}

void Document::setChoice(const SettingDescriptor& setting, int option) {
    setting.access.setChoice(*this, option);
    changed(setting);
}

void Document::restore(const DocumentState& state) {
    // Values are compared rather than parts, because a setting such as a count may live in the
    // cell table and change although state.settings is empty.
    std::vector<std::string> before;
    before.reserve(SettingsTable().size());
    for (const SettingDescriptor& setting : SettingsTable()) {
        before.push_back(valueText(*this, setting));
    }
    if (state.settings) {
        settings_ = *state.settings;
    }
    if (state.cells) {
        cells_ = *state.cells;
        // The assigned table need not have this document as its listener, so it is set again.
        cells_.setListener(this);
    }
    if (state.columns) {
        columns_ = *state.columns;
    }
    rememberedAlignment_ = state.rememberedAlignment;
    importedAlignment_ = state.importedAlignment;
    std::size_t i = 0;
    for (const SettingDescriptor& setting : SettingsTable()) {
        // Runs after all parts are in place, so a listener that reads the document sees the
        // restored state as a whole.
        if (valueText(*this, setting) != before[i++]) {
            changed(setting);
        }
    }
    alignmentShown(cells_.shownAlignment());
}

bool Document::ownFileChanged(const SettingDescriptor& setting) const {
    return setting.ownFile && ownFileChanged_[indexOf(setting)];
}

void Document::clearOwnFileChanges() {
    // Keeps the length, which must stay that of the settings table for indexOf() to fit.
    ownFileChanged_.assign(ownFileChanged_.size(), false);
}

void Document::changed(const SettingDescriptor& setting) {
    // Marked before the listener is told, so it already finds ownFileChanged() true. Setting an
    // equal value counts as a change too.
    if (setting.ownFile) {
        ownFileChanged_[indexOf(setting)] = true;
    }
    if (listener_ != nullptr) {
        listener_->settingChanged(setting);
    }
}

void Document::countTextSet(CountField field, const std::string& /*text*/) {
    if (listener_ != nullptr) {
        // Passes on which setting changed but not its text; unlike changed(), it sets no mark for
        // the own file.
        listener_->settingChanged(countSetting(field));
    }
}

void Document::alignmentShown(std::optional<Align> align) {
    if (listener_ != nullptr) {
        listener_->alignmentShown(align);
    }
}

void Document::showMessage(const std::string& text) {
    if (listener_ != nullptr) {
        listener_->showMessage(text);
    }
}

}  // namespace kalupa
