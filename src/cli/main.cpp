/*
 * Finds the folder of the running program and hands it, with the arguments, to RunConvert, whose
 * result becomes the exit status.
 */
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "cli/run_convert.h"
#include "platform/path.h"

namespace {

std::string programDir(const char* argv0) {
    char path[PATH_MAX];
    // readlink writes no terminating zero, so the string is built from the returned length.
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n > 0) {
        return kalupa::ExtractFilePath(std::string(path, static_cast<std::size_t>(n)));
    }
    return kalupa::ExtractFilePath(argv0 != nullptr ? argv0 : "");
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return kalupa::RunConvert(args, programDir(argc > 0 ? argv[0] : nullptr));
}
