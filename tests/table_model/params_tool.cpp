// Writes a parameter file with the default settings, except that each
// NAME=VALUE given after the file's name sets the setting whose control is
// NAME: a check box (VALUE 1 or 0) or a text or number field.
//
//   params_tool FILE [NAME=VALUE...]
#include <iostream>
#include <string>
#include <string_view>

#include "document/document.h"
#include "document/settings_table.h"
#include "params/param_file.h"
#include "platform/error.h"
#include "state/app_state.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: params_tool FILE [NAME=VALUE...]\n";
        return 2;
    }
    try {
        kalupa::Document document;
        for (int i = 2; i < argc; ++i) {
            const std::string_view arg(argv[i]);
            const std::size_t eq = arg.find('=');
            const kalupa::SettingDescriptor* setting =
                eq == std::string_view::npos
                    ? nullptr
                    : kalupa::SettingWithControl(std::string(arg.substr(0, eq)));
            if (setting == nullptr) {
                std::cerr << "no setting has the control of " << arg << "\n";
                return 2;
            }
            const std::string value(arg.substr(eq + 1));
            if (setting->kind == kalupa::SettingKind::Flag) {
                document.setFlag(*setting, value == "1");
            } else {
                document.setText(*setting, value);
            }
        }
        if (!kalupa::SaveParams(argv[1], document, kalupa::kVersionText)) {
            std::cerr << "cannot write " << argv[1] << "\n";
            return 1;
        }
    } catch (const kalupa::Error& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
