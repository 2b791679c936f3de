#pragma once

namespace kalupa {

// The program: hands the clipboard to a background copy when asked to be one,
// otherwise creates the main window from the command line, runs it until it is
// closed and keeps the copied markup pasteable afterwards. Returns 0.
int RunKalupa(int argc, char** argv);

}  // namespace kalupa
