// The end-to-end drivers' tool.
//
//   e2e_tool params FILE [NAME=VALUE...]
//       writes a parameter file with the default settings, except that each
//       NAME=VALUE sets a check box or radio button (VALUE 1 or 0), a text or
//       number field, or a test memo (memoTestPred, memoTestZa; VALUE in
//       UTF-8, "\n" for a line break); preset=html5 applies that preset
//       where it stands among them.
//   e2e_tool preview PARAMS OUTPUT [ENCODING]
//       writes the preview page of the markup in OUTPUT between the test texts of
//       the parameter file PARAMS, as the window's Test does, and prints its
//       full path.
//   e2e_tool page BEFORE OUTPUT AFTER [ENCODING]
//       writes the preview page from the three files (their bytes as they are)
//       as the window does in ENCODING (windows-1250, the default, or utf-8)
//       and prints the page's full path.
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "cells/cell_table.h"
#include "document/column_table.h"
#include "document/document.h"
#include "document/presets.h"
#include "document/settings.h"
#include "files/preview_page.h"
#include "files/text_files.h"
#include "params/param_file.h"
#include "platform/cp1250.h"
#include "platform/error.h"
#include "platform/text_encoding.h"
#include "state/app_state.h"

namespace {

std::string Unescape(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size() && value[i + 1] == 'n') {
            out += "\r\n";
            ++i;
        } else {
            out.push_back(value[i]);
        }
    }
    return out;
}

int WriteParams(int argc, char** argv) {
    kalupa::Document document;
    document.bounds() = kalupa::WindowBounds{50, 50, 700, 500};
    for (int i = 3; i < argc; ++i) {
        const std::string_view arg(argv[i]);
        const std::size_t eq = arg.find('=');
        if (eq == std::string_view::npos) {
            std::cerr << "no NAME=VALUE: " << arg << "\n";
            return 2;
        }
        const std::string name(arg.substr(0, eq));
        const std::string value = kalupa::Utf8ToText(Unescape(arg.substr(eq + 1)));
        if (name == "preset") {
            const std::optional<kalupa::Preset> preset = kalupa::PresetNamed(value);
            if (!preset) {
                std::cerr << "no preset " << value << "\n";
                return 2;
            }
            kalupa::ApplyPreset(*preset, document);
            continue;
        }
        // NAME is a control's name, as the window's form has it.
        const kalupa::SettingDescriptor* setting = kalupa::SettingWithControl(name);
        if (setting == nullptr) {
            std::cerr << "no setting has the control " << name << "\n";
            return 2;
        }
        switch (setting->kind) {
            case kalupa::SettingKind::Flag:
                document.setFlag(*setting, value == "1");
                break;
            case kalupa::SettingKind::Choice:
                if (value == "1") {
                    document.setChoice(*setting, name == setting->control ? 0 : 1);
                }
                break;
            default:
                document.setText(*setting, value);
        }
    }
    if (!kalupa::SaveParams(argv[2], document, kalupa::kVersionText)) {
        std::cerr << "cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}

int WritePage(int argc, char** argv) {
    const std::optional<kalupa::TextEncoding> encoding =
        argc > 5 ? kalupa::EncodingNamed(argv[5]) : kalupa::TextEncoding::Windows1250;
    if (!encoding) {
        std::cerr << "unknown encoding " << argv[5] << "\n";
        return 2;
    }
    const std::string page =
        kalupa::PreviewPageBytes(kalupa::ReadTextFile(argv[2]), kalupa::ReadTextFile(argv[3]),
                                 kalupa::ReadTextFile(argv[4]), *encoding);
    std::cout << kalupa::WritePreviewPage(page) << "\n";
    return 0;
}

int WritePreview(int argc, char** argv) {
    const std::optional<kalupa::TextEncoding> encoding =
        argc > 4 ? kalupa::EncodingNamed(argv[4]) : kalupa::TextEncoding::Windows1250;
    kalupa::Document document;
    if (!encoding || kalupa::LoadParams(argv[2], document, kalupa::kVersionText) !=
                         kalupa::LoadOutcome::Loaded) {
        std::cerr << "cannot load " << argv[2] << " or no such encoding\n";
        return 2;
    }
    const kalupa::Settings& s = document.settings();
    const std::string page = kalupa::PreviewPageBytes(
        s.previewBefore, kalupa::ReadTextFile(argv[3]), s.previewAfter, *encoding);
    std::cout << kalupa::WritePreviewPage(page) << "\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const std::string_view command = argc > 1 ? argv[1] : "";
        if (command == "params" && argc >= 3) {
            return WriteParams(argc, argv);
        }
        if (command == "page" && (argc == 5 || argc == 6)) {
            return WritePage(argc, argv);
        }
        if (command == "preview" && (argc == 4 || argc == 5)) {
            return WritePreview(argc, argv);
        }
        std::cerr << "usage: e2e_tool params FILE [NAME=VALUE...] | page BEFORE OUTPUT AFTER "
                     "[ENCODING] | preview PARAMS OUTPUT [ENCODING]\n";
        return 2;
    } catch (const kalupa::Error& e) {
        std::cerr << kalupa::cp1250::toUtf8(e.what()) << "\n";
        return 1;
    }
}
