#include "state/command_line.h"

namespace kalupa {

void ReadCommandLine(const std::vector<std::string>& args, JAppState& state) {
    auto value = [&args](std::size_t& i) {
        ++i;
        return i < args.size() ? args[i] : std::string();
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "-a") {
            state.doAllAndClose = true;
        } else if (a == "-w") {
            value(i);
        } else if (a == "-d") {
            state.paramFileName = value(i);
        } else if (a == "-n") {
            state.saveParamsEnabled = false;
        }
    }
}

}  // namespace kalupa
