#include "params/param_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "document/column_table.h"
#include "params/line_file.h"
#include "platform/file_handle.h"
#include "platform/path.h"
#include "platform/replace_file.h"
#include "platform/str_to_int.h"
#include "platform/text_lines.h"

namespace kalupa {

const std::string_view kMsgParamVersionMismatch =
    "Verze tohoto datov\xE9ho souboru neodpov\xED"
    "d\xE1 verzi programu. Soubor nen\xED "
    "na\xE8ten.";
const std::string_view kMsgParamVersionMismatchEnglish =
    "The version of this parameter file does not match the program's. The file was not loaded.";

namespace {

using K = SettingKind;

// The settings with a line of their own, in file order.
template <typename Fn>
void forEachLine(Fn&& fn) {
    for (const SettingDescriptor& setting : SettingsTable()) {
        if (setting.paramLine >= 2) {
            fn(setting);
        }
    }
}

template <typename Fn>
void forEachMemo(Fn&& fn) {
    for (const SettingDescriptor& setting : SettingsTable()) {
        if (setting.paramLine == kAfterColumnRows) {
            fn(setting);
        }
    }
}

// A choice after one of its buttons' lines: "A" turns that button on and the
// other off; anything else turns that button off and leaves the other.
int choiceAfterLine(int choice, int button, const std::string& line) {
    if (line == "A") {
        return button;
    }
    return choice == button ? 2 : choice;
}

// An integer line: empty counts as 0.
int lineValue(const std::string& line, int lineNumber) {
    if (line.empty()) {
        return 0;
    }
    const std::optional<int> value = TryStrToInt(line);
    if (!value) {
        throw ParamFileError(lineNumber, InvalidNumberMessage(line),
                             InvalidNumberMessage(line, Language::English));
    }
    return *value;
}

// Runs a setter; a failure of its change operation stops the load at this line.
template <typename Fn>
void apply(int lineNumber, Fn&& fn) {
    try {
        fn();
    } catch (const ParamFileError&) {
        throw;
    } catch (const Error& e) {
        throw ParamFileError(lineNumber, e.what(), e.text(Language::English));
    }
}

}  // namespace

// Saver and loader both build the line here. The loader compares it as a whole, so a difference of
// one character in the version text counts as a mismatch.
std::string ParamVersionLine(const std::string& versionText) {
    return "Verze " + versionText;
}

LoadOutcome LoadParams(const std::string& path, Document& document, const std::string& versionText,
                       LoadReport* report) {
    // A folder is no file at all; a device or a FIFO is something else.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
        return LoadOutcome::NotRegular;
    }
    if (!FileExists(path)) {
        return LoadOutcome::NoFile;
    }
    LineFile file;
    if (!file.Open(path)) {
        return LoadOutcome::NoFile;
    }
    if (file.size() > kMaxParamFileBytes) {
        return LoadOutcome::TooLarge;
    }
    int lineNumber = 1;
    if (file.ReadLine() != ParamVersionLine(versionText)) {
        return LoadOutcome::VersionMismatch;
    }
    LoadReport ignored;
    LoadReport& met = report != nullptr ? *report : ignored;
    met.endedAfterLine = 0;
    // The next line; past the end it reads empty.
    auto nextLine = [&] {
        ++lineNumber;
        if (file.AtEnd() && met.endedAfterLine == 0) {
            met.endedAfterLine = lineNumber - 1;
        }
        return file.ReadLine();
    };
    forEachLine([&](const SettingDescriptor& setting) {
        std::string text = nextLine();
        switch (setting.kind) {
            case K::Number:
                if (!setting.paramTextAsWritten) {
                    text = IntToStr(lineValue(text, lineNumber));
                }
                [[fallthrough]];
            case K::Text:
            case K::Memo:
                apply(lineNumber, [&] { document.setText(setting, std::move(text)); });
                break;
            case K::Flag:
                document.setFlag(setting, text == "A");
                break;
            case K::Choice: {
                int choice = choiceAfterLine(document.choice(setting), 0, text);
                choice = choiceAfterLine(choice, 1, nextLine());
                document.setChoice(setting, choice);
                break;
            }
        }
    });
    const int rows = ColumnTable::storedRowCount(document.columns().rowCountText());
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c < ColumnTable::kColumns; ++c) {
            document.columns().grid.setCell(c, r, nextLine());
        }
    }
    forEachMemo([&](const SettingDescriptor& memo) {
        const std::string countLine = nextLine();
        const int count = lineValue(countLine, lineNumber);
        std::string text;
        // Past the end of the file every line would read empty; a count that
        // runs past it adds no such lines, so a damaged count cannot flood
        // the memory.
        for (int i = 0; i < count; ++i) {
            if (file.AtEnd()) {
                if (met.endedAfterLine == 0) {
                    met.endedAfterLine = lineNumber;
                }
                break;
            }
            std::string line = nextLine();
            if (!line.empty()) {
                line.pop_back();  // the "*" that keeps trailing blanks
            }
            text += line;
            text += "\r\n";
        }
        document.setText(memo, std::move(text));
    });
    return LoadOutcome::Loaded;
}

namespace {

// The file's lines as the saver writes them.
std::vector<std::string> paramFileContent(const Document& document,
                                          const std::string& versionText) {
    std::vector<std::string> lines;
    lines.push_back(ParamVersionLine(versionText));
    forEachLine([&](const SettingDescriptor& setting) {
        switch (setting.kind) {
            case K::Number:
            case K::Text:
            case K::Memo:
                lines.push_back(document.storedText(setting));
                break;
            case K::Flag:
                lines.push_back(document.flag(setting) ? "A" : "N");
                break;
            case K::Choice:
                lines.push_back(document.choice(setting) == 0 ? "A" : "N");
                lines.push_back(document.choice(setting) == 1 ? "A" : "N");
                break;
        }
    });
    const int rows = ColumnTable::storedRowCount(document.columns().rowCountText());
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c < ColumnTable::kColumns; ++c) {
            lines.emplace_back(document.columns().grid.cell(c, r));
        }
    }
    forEachMemo([&](const SettingDescriptor& memo) {
        const std::string text = document.text(memo);
        std::vector<std::string> memoLines;
        ForEachLine(text, [&](std::size_t begin, std::size_t end) {
            memoLines.push_back(text.substr(begin, end - begin) + "*");
        });
        lines.push_back(IntToStr(static_cast<long long>(memoLines.size())));
        lines.insert(lines.end(), memoLines.begin(), memoLines.end());
    });
    return lines;
}

}  // namespace

bool ParamFileWritable(const std::string& path) {
    // The permission bits decide too, since access() grants every write to
    // the superuser.
    struct stat existing {};
    constexpr mode_t kAnyWrite = S_IWUSR | S_IWGRP | S_IWOTH;
    return ::stat(path.c_str(), &existing) != 0 ||
           (::access(path.c_str(), W_OK) == 0 && (existing.st_mode & kAnyWrite) != 0);
}

bool BackUpParamFile(const std::string& path) {
    std::string content;
    SystemError error;
    return ReadWholeFile(path, content, error) && ReplaceFileContent(path + ".bak", content, error);
}

bool SaveParams(const std::string& path, const Document& document, const std::string& versionText,
                SystemError& error) {
    // A read-only parameter file stays as it is.
    if (!ParamFileWritable(path)) {
        error.code = 0;
        return false;
    }
    // One buffer, one write: the file is replaced whole or not at all.
    return ReplaceFileContent(path, ParamFileBytes(document, versionText), error);
}

std::string ParamFileBytes(const Document& document, const std::string& versionText) {
    std::string content;
    for (const std::string& line : paramFileContent(document, versionText)) {
        content += line;
        content += "\r\n";
    }
    return content;
}

}  // namespace kalupa
