// Fuzz target: the parameter file loader.
//
// Arbitrary bytes are loaded as a parameter file into the converter's settings.
// Whatever the first load leaves behind is saved, and that file must load
// again without a failure and save to the very same bytes: the loader reads
// exactly what the saver writes.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cells/cell_table.h"
#include "document/column_table.h"
#include "document/document.h"
#include "document/settings.h"
#include "fuzz_support.h"
#include "params/param_file.h"
#include "platform/error.h"
#include "platform/str_to_int.h"
#include "state/app_state.h"

namespace {

using namespace kalupa;

// Grids of millions of rows are correct but take seconds per input; they are
// the benchmarks' business, not the fuzzer's.
bool HasHugeNumber(std::string_view bytes) {
    std::size_t begin = 0;
    while (begin <= bytes.size()) {
        std::size_t end = bytes.find('\n', begin);
        if (end == std::string_view::npos) {
            end = bytes.size();
        }
        std::string_view line = bytes.substr(begin, end - begin);
        while (!line.empty() && (line.back() == '\r' || line.back() == '\0')) {
            line.remove_suffix(1);
        }
        if (line.size() <= 16) {
            std::string clean;
            for (const char c : line) {
                if (c != '\r' && c != '\0') {
                    clean += c;
                }
            }
            const std::optional<int> value = TryStrToInt(clean);
            if (value && (*value > 100000 || *value < -100000)) {
                return true;
            }
        }
        begin = end + 1;
    }
    return false;
}

struct Objects {
    Document target;
};

// The saved file with its number lines as a load puts them back: an empty
// number text becomes "0" (the only number text a load leaves unnormalised is
// a setting's empty default, valignMaxLength's). A load that stops at
// `stopLine` again applies nothing from there on, so those lines come back
// as saved.
std::string NormaliseNumberLines(const std::string& saved, int stopLine) {
    std::vector<std::string> lines;
    std::size_t begin = 0;
    while (begin < saved.size()) {
        const std::size_t end = saved.find("\r\n", begin);
        if (end == std::string::npos) {
            fuzz::Fail("a saved line without CR LF");
        }
        lines.push_back(saved.substr(begin, end - begin));
        begin = end + 2;
    }
    for (const SettingDescriptor& setting : SettingsTable()) {
        const auto index = static_cast<std::size_t>(setting.paramLine - 1);
        const bool applied = stopLine == 0 || setting.paramLine < stopLine;
        if (setting.paramLine >= 6 && setting.kind == SettingKind::Number &&
            !setting.paramTextAsWritten && applied && index < lines.size()) {
            const std::optional<int> value = TryStrToInt(lines[index]);
            lines[index] = lines[index].empty() ? "0" : value ? IntToStr(*value) : lines[index];
        }
    }
    std::string out;
    for (const std::string& line : lines) {
        out += line;
        out += "\r\n";
    }
    return out;
}

// How a load ended: the line and message that stopped it, or none.
struct Stop {
    int line = 0;
    std::string message;
    bool operator==(const Stop&) const = default;
};

// Loads `path` into fresh objects and saves them to `savePath`; returns the
// saved bytes and sets `stop` to where the load stopped (0: nowhere). A field whose text stopped
// the first load (a column count that is no number, say) is saved as it stands, so the same load
// may stop on it again, at the same line with the same message, and nowhere else.
std::string LoadAndSaveAgain(const std::string& path, const std::string& savePath,
                             const Stop& firstStop, Stop& stop) {
    Objects o;
    stop = Stop{};
    try {
        if (LoadParams(path, o.target, kVersionText) != LoadOutcome::Loaded) {
            fuzz::Fail("a saved file does not load");
        }
    } catch (const ParamFileError& e) {
        stop = Stop{e.line(), e.what()};
    }
    if (stop.line != 0 && !(stop == firstStop)) {
        std::fprintf(stderr, "line %d: %s\n", stop.line, stop.message.c_str());
        fuzz::Fail("a saved file stops the load");
    }
    o.target.columns().numberRows();
    if (!SaveParams(savePath, o.target, kVersionText)) {
        fuzz::Fail("saving failed");
    }
    return fuzz::ReadFile(savePath);
}

void ExpectSame(const std::string& expected, const std::string& actual, const char* what) {
    if (actual == expected) {
        return;
    }
    std::size_t at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) {
        ++at;
    }
    const auto line =
        std::count(expected.begin(), expected.begin() + static_cast<std::ptrdiff_t>(at), '\n');
    std::fprintf(stderr, "first difference at byte %zu, line %ld\n", at,
                 static_cast<long>(line) + 1);
    fuzz::Fail(what);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (size > (1 << 20) || HasHugeNumber(bytes)) {
        return -1;  // not added to the corpus
    }
    const std::string& dir = fuzz::ScratchDir();
    const std::string input = dir + "/input.dat";
    const std::string first = dir + "/first.dat";
    const std::string second = dir + "/second.dat";
    const std::string third = dir + "/third.dat";
    fuzz::WriteFile(input, bytes);

    Objects a;
    Stop firstStop;
    try {
        LoadParams(input, a.target, kVersionText);
    } catch (const ParamFileError& e) {
        // A line that stops the load: what was applied before it stays.
        firstStop = Stop{e.line(), e.what()};
    }
    a.target.columns().numberRows();
    if (!SaveParams(first, a.target, kVersionText)) {
        fuzz::Fail("saving failed");
    }
    const std::string saved = fuzz::ReadFile(first);

    // The loader reads exactly the lines the saver wrote: loading the saved
    // file gives the same fields, so saving them again writes the same lines,
    // number lines as the load normalises them; from then on the bytes stay
    // the same.
    // A count whose text the table refused is saved as it stands, so the
    // load of the saved file may stop on it again and leave the lines after
    // it as the first save wrote them.
    Stop secondStop;
    const std::string again = LoadAndSaveAgain(first, second, firstStop, secondStop);
    ExpectSame(NormaliseNumberLines(saved, secondStop.line), again,
               "a saved file changed on loading and saving");
    Stop thirdStop;
    ExpectSame(again, LoadAndSaveAgain(second, third, firstStop, thirdStop),
               "saving is not stable after a load");
    return 0;
}
