#pragma once

// Runs the built kalupa-convert in a child process, for the converter's tests.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "test_support.h"

namespace kalupa::test {

using Strings = std::vector<std::string>;

struct Outcome {
    int status = -1;  // exit status; -1 when the program did not exit normally
    std::string out;
    std::string err;
};

// The locale's variables of a run: LANGUAGE, LC_ALL, LC_MESSAGES, LANG;
// nullptr for unset. The C locale unless a test says otherwise.
struct Locale {
    const char* language = nullptr;
    const char* lcAll = nullptr;
    const char* lcMessages = nullptr;
    const char* lang = "C";
};

// In a forked child: standard input from `fdIn`, standard output and errors
// into the files `out` and `err`, XDG_CONFIG_HOME at `config`, the locale,
// and then kalupa-convert with `args`.
[[noreturn]] inline void ExecConverter(int fdIn, const std::string& out, const std::string& err,
                                       const std::string& config, const Strings& args,
                                       const Locale& locale) {
    const int fdOut = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int fdErr = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(fdIn, STDIN_FILENO);
    ::dup2(fdOut, STDOUT_FILENO);
    ::dup2(fdErr, STDERR_FILENO);
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    const std::pair<const char*, const char*> variables[] = {{"LANGUAGE", locale.language},
                                                             {"LC_ALL", locale.lcAll},
                                                             {"LC_MESSAGES", locale.lcMessages},
                                                             {"LANG", locale.lang}};
    for (const auto& [name, value] : variables) {
        if (value != nullptr) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    std::vector<char*> argv;
    std::string program = KALUPA_CONVERT_PATH;
    argv.push_back(program.data());
    Strings copies = args;
    for (std::string& a : copies) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
}

// Runs kalupa-convert with `args` and `input` on its standard input, with
// XDG_CONFIG_HOME at `configHome` (by default an empty place, so that no
// settings of this machine's user reach the run).
inline Outcome Convert(const Strings& args, const std::string& input = "",
                       const std::string& configHome = "", const Locale& locale = {}) {
    TempDir dir;
    const std::string config = configHome.empty() ? dir.file("config") : configHome;
    const std::string in = dir.file("stdin");
    const std::string out = dir.file("stdout");
    const std::string err = dir.file("stderr");
    WriteBytes(in, input);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ExecConverter(::open(in.c_str(), O_RDONLY), out, err, config, args, locale);
    }
    Outcome run;
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadBytes(out);
    run.err = ReadBytes(err);
    return run;
}

}  // namespace kalupa::test
