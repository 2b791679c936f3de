/*
 * Loads and saves the parameter file as a fixed run of text lines: a version line, four window
 * bounds, 66 named fields, the column table's cells, and two test texts, each preceded by its line
 * count. Loading pushes the lines one by one into a ParamTarget; saving pulls them out in the same
 * order. Both directions walk the same constant tables, so editing a table changes the format for
 * reading and writing at once. The row count is the last named field and has to be applied before
 * the cells, whose number depends on it. The target stays untouched until the version line has
 * matched.
 */
#include "params/param_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "cells/text_lines.h"
#include "html/column_table.h"
#include "params/Jsoubor.h"
#include "platform/file_handle.h"
#include "platform/path.h"
#include "platform/replace_file.h"
#include "platform/str_to_int.h"

namespace kalupa {

// The literal is split after \xED because a hex escape takes in every hex digit that follows:
// joined up, the "d" of the next piece would become part of the escape.
const std::string_view kMsgParamVersionMismatch =
    "Verze tohoto datov\xE9ho souboru neodpov\xED"
    "d\xE1 verzi programu. Soubor nen\xED "
    "na\xE8ten.";

namespace {

using K = ParamLineKind;

constexpr std::array kLines = {
    ParamLine{"eRa", K::Number, {}},
    ParamLine{"eSl", K::Number, {}},
    ParamLine{"eZahlavi", K::Number, {}},
    ParamLine{"eSkupina", K::Number, {}},
    ParamLine{"eZL", K::Text, {}},
    ParamLine{"eZS", K::Text, {}},
    ParamLine{"eZP", K::Text, {}},
    ParamLine{"e1L", K::Text, {}},
    ParamLine{"e1S", K::Text, {}},
    ParamLine{"e1P", K::Text, {}},
    ParamLine{"e2L", K::Text, {}},
    ParamLine{"e2S", K::Text, {}},
    ParamLine{"e2P", K::Text, {}},
    ParamLine{"ePosL", K::Text, {}},
    ParamLine{"ePosS", K::Text, {}},
    ParamLine{"ePosP", K::Text, {}},
    ParamLine{"e1LP", K::Text, {}},
    ParamLine{"e1LZ", K::Text, {}},
    ParamLine{"e1SP", K::Text, {}},
    ParamLine{"e1SZ", K::Text, {}},
    ParamLine{"e1PP", K::Text, {}},
    ParamLine{"e1PZ", K::Text, {}},
    ParamLine{"e2LP", K::Text, {}},
    ParamLine{"e2LZ", K::Text, {}},
    ParamLine{"e2SP", K::Text, {}},
    ParamLine{"e2SZ", K::Text, {}},
    ParamLine{"e2PP", K::Text, {}},
    ParamLine{"e2PZ", K::Text, {}},
    ParamLine{"chbOdskoky", K::Check, {}},
    ParamLine{"chbTdDoRady", K::Check, {}},
    ParamLine{"chbTable", K::Check, {}},
    ParamLine{"chbVkladat", K::Check, {}},
    ParamLine{"rbNbsp", K::Radio, "rbJine"},
    ParamLine{"rbJine", K::Radio, "rbNbsp"},
    ParamLine{"eJine", K::Text, {}},
    ParamLine{"chbCentrovat", K::Check, {}},
    ParamLine{"chbTagyVelky", K::Check, {}},
    ParamLine{"chbValignTop", K::Check, {}},
    ParamLine{"rbTab", K::Radio, "rbMezery"},
    ParamLine{"rbMezery", K::Radio, "rbTab"},
    ParamLine{"eMezeraPocet", K::Number, {}},
    ParamLine{"chbTHeadBody", K::Check, {}},
    ParamLine{"chbVseDoJedneRadky", K::Check, {}},
    ParamLine{"chbPosRadek", K::Check, {}},
    ParamLine{"chbSlucovatBunky", K::Check, {}},
    ParamLine{"chbVAlignBR", K::Check, {}},
    ParamLine{"chbVAlignMax", K::Check, {}},
    ParamLine{"eVAlignMax", K::Number, {}},
    ParamLine{"eTable", K::Text, {}},
    ParamLine{"eTRTH", K::Text, {}},
    ParamLine{"eTRTD1", K::Text, {}},
    ParamLine{"eTRTD2", K::Text, {}},
    ParamLine{"eTRPosRadku", K::Text, {}},
    ParamLine{"chbKonTH", K::Check, {}},
    ParamLine{"chbKonTD1", K::Check, {}},
    ParamLine{"chbKonTD2", K::Check, {}},
    ParamLine{"chbKonTDPos", K::Check, {}},
    ParamLine{"rbKonTHV", K::Radio, "rbKonTHM"},
    ParamLine{"rbKonTHM", K::Radio, "rbKonTHV"},
    ParamLine{"rbKonTD1V", K::Radio, "rbKonTD1M"},
    ParamLine{"rbKonTD1M", K::Radio, "rbKonTD1V"},
    ParamLine{"rbKonTD2V", K::Radio, "rbKonTD2M"},
    ParamLine{"rbKonTD2M", K::Radio, "rbKonTD2V"},
    ParamLine{"rbKonTDPosV", K::Radio, "rbKonTDPosM"},
    ParamLine{"rbKonTDPosM", K::Radio, "rbKonTDPosV"},
    ParamLine{"ePocetSloupcu", K::Count, {}},
};
static_assert(kLines.size() == 66, "lines 6 to 71");

constexpr std::array kBounds = {ParamTarget::Bound::Top, ParamTarget::Bound::Left,
                                ParamTarget::Bound::Width, ParamTarget::Bound::Height};
constexpr std::array<std::string_view, 2> kMemos = {"memoTestPred", "memoTestZa"};

// An integer line: empty counts as 0.
int lineValue(const std::string& line, int lineNumber) {
    if (line.empty()) {
        return 0;
    }
    const std::optional<int> value = TryStrToInt(line);
    if (!value) {
        throw ParamFileError(lineNumber, InvalidNumberMessage(line));
    }
    return *value;
}

// Runs a setter; a failure of its change operation stops the load at this line.
template <typename Fn>
void apply(int lineNumber, Fn&& fn) {
    try {
        // ParamFileError is itself an Error, so it needs its own handler first; otherwise it would
        // be wrapped again with this call's line number. Exceptions not derived from Error pass
        // through unchanged.
        fn();
    } catch (const ParamFileError&) {
        throw;
    } catch (const Error& e) {
        throw ParamFileError(lineNumber, e.what());
    }
}

}  // namespace

// The span points at a constant with static storage, so it stays valid for the whole run.
std::span<const ParamLine> ParamFileLines() {
    return kLines;
}

// Saver and loader both build the line here. The loader compares it as a whole, so a difference of
// one character in the version text counts as a mismatch.
std::string ParamVersionLine(const std::string& versionText) {
    return "Verze " + versionText;
}

LoadOutcome LoadParams(const std::string& path, ParamTarget& target, const std::string& versionText,
                       LoadReport* report) {
    if (!FileExists(path)) {
        return LoadOutcome::NoFile;
    }
    JSoubor file;
    if (!file.Open(path, "r")) {
        return LoadOutcome::NoFile;
    }
    // Closes the file on every way out from here, including the mismatch return and a
    // ParamFileError thrown halfway.
    struct Closer {
        JSoubor& f;
        ~Closer() { f.Close(); }
    } closer{file};

    int lineNumber = 1;
    if (file.ReadLine() != ParamVersionLine(versionText)) {
        return LoadOutcome::VersionMismatch;
    }
    LoadReport ignored;
    LoadReport& met = report != nullptr ? *report : ignored;
    met.endedAfterLine = 0;
    // The next line, `lineNumber`; past the end it reads empty, as designed.
    auto nextLine = [&] {
        if (file.AtEnd() && met.endedAfterLine == 0) {
            met.endedAfterLine = lineNumber - 1;
        }
        return file.ReadLine();
    };
    for (const ParamTarget::Bound bound : kBounds) {
        ++lineNumber;
        const int value = lineValue(nextLine(), lineNumber);
        apply(lineNumber, [&] { target.setBound(bound, value); });
    }
    for (const ParamLine& line : kLines) {
        ++lineNumber;
        std::string text = nextLine();
        switch (line.kind) {
            case K::Number: {
                // The number is parsed and formatted again, so an empty line reaches the field as
                // "0".
                const int value = lineValue(text, lineNumber);
                apply(lineNumber, [&] { target.setText(line.field, IntToStr(value)); });
                break;
            }
            // The count is handed over as raw text like any other; lineValue doesn't check it.
            case K::Text:
            case K::Count:
                apply(lineNumber, [&] { target.setText(line.field, std::move(text)); });
                break;
            case K::Check:
                // Anything but "A" means off, including the empty text read past the end.
                target.setChecked(line.field, text == "A");
                break;
            // Both buttons of a pair have a line. With "A" then "N" the first line settles both,
            // and the second merely unchecks its own button again. If both lines say "A", the
            // later button wins.
            case K::Radio:
                if (text == "A") {
                    target.setChecked(line.field, true);
                    target.setChecked(line.partner, false);
                } else {
                    target.setChecked(line.field, false);
                }
                break;
        }
    }
    // Asks the target for the count it now holds instead of reusing the line, so the rows read
    // here match what the setter made of it.
    const int rows = ColumnTable::StoredRowCount(target.text("ePocetSloupcu"));
    for (int r = 1; r <= rows; ++r) {
        // Column 0 and row 0 have no lines in the file; the saver starts at 1 as well.
        for (int c = 1; c < ColumnTable::kColumns; ++c) {
            ++lineNumber;
            target.setColumnCell(c, r, nextLine());
        }
    }
    for (const std::string_view memo : kMemos) {
        ++lineNumber;
        // A count of zero or less runs no loop, and the memo is set to an empty text.
        const int count = lineValue(nextLine(), lineNumber);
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
            ++lineNumber;
            std::string line = file.ReadLine();
            // Drops the "*" the saver put at the end. A bare "*" thus comes back as an empty line.
            if (!line.empty()) {
                line.pop_back();
            }
            text += line;
            text += "\r\n";
        }
        target.setMemo(memo, std::move(text));
    }
    return LoadOutcome::Loaded;
}

namespace {

// The file's lines as the saver writes them.
std::vector<std::string> paramFileContent(const ParamTarget& target,
                                          const std::string& versionText) {
    std::vector<std::string> lines;
    lines.push_back(ParamVersionLine(versionText));
    for (const ParamTarget::Bound bound : kBounds) {
        lines.push_back(IntToStr(target.bound(bound)));
    }
    for (const ParamLine& line : kLines) {
        switch (line.kind) {
            case K::Number:
            case K::Text:
            case K::Count:
                lines.push_back(target.text(line.field));
                break;
            case K::Check:
            case K::Radio:
                lines.push_back(target.checked(line.field) ? "A" : "N");
                break;
        }
    }
    // Same count function as in the loader, so the number of cell lines written is the number read
    // back.
    const int rows = ColumnTable::StoredRowCount(target.text("ePocetSloupcu"));
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c < ColumnTable::kColumns; ++c) {
            lines.push_back(target.columnCell(c, r));
        }
    }
    for (const std::string_view memo : kMemos) {
        const std::string text = target.memo(memo);
        // Collected first because the count has to stand before the lines. A text with the lines
        // "ab" and an empty one is stored as "2", "ab*", "*".
        std::vector<std::string> memoLines;
        ForEachLine(text, [&](std::size_t begin, std::size_t end) {
            memoLines.push_back(text.substr(begin, end - begin) + "*");
        });
        lines.push_back(IntToStr(static_cast<long long>(memoLines.size())));
        lines.insert(lines.end(), memoLines.begin(), memoLines.end());
    }
    return lines;
}

}  // namespace

bool BackUpParamFile(const std::string& path) {
    std::string content;
    std::string error;
    // When the file can't be read, the && stops here and an older backup stays as it was. The
    // error text is dropped; callers get just the result.
    return ReadWholeFile(path, content, error) && ReplaceFileContent(path + ".bak", content, error);
}

bool SaveParams(const std::string& path, const ParamTarget& target,
                const std::string& versionText) {
    // A read-only parameter file stays as it is. The permission bits decide
    // too, since access() grants every write to the superuser.
    struct stat existing {};
    constexpr mode_t kAnyWrite = S_IWUSR | S_IWGRP | S_IWOTH;
    // A path where stat fails, such as a file not yet there, skips the check and goes on to the
    // write. With mode 0444 no write bit is set, so the save is refused even where access() would
    // allow it.
    if (::stat(path.c_str(), &existing) == 0 &&
        (::access(path.c_str(), W_OK) != 0 || (existing.st_mode & kAnyWrite) == 0)) {
        return false;
    }
    // One buffer, one write: the file is replaced whole or not at all.
    std::string content;
    // Each line gets a CR LF, the last one too.
    for (const std::string& line : paramFileContent(target, versionText)) {
        content += line;
        content += "\r\n";
    }
    std::string error;
    return ReplaceFileContent(path, content, error);
}

}  // namespace kalupa
