#pragma once

#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "platform/language.h"

namespace kalupa {

// How failures travel: an operation the user starts throws Error (its
// message is for the user, Windows-1250 text as every text inside the
// program; the window converts it for display, the converter for the
// terminal), and the operation stops with what it did kept. Calls of the
// system return false and fill in a SystemError instead.
//
// An error that stops an operation. Its message is Czech (what()); a
// message the converter can meet has an English form too, for a terminal in
// another language.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
    Error(const std::string& czech, std::string english)
        : std::runtime_error(czech), english_(std::move(english)) {}
    // The message in `language`, Windows-1250 bytes; the Czech one where no
    // English was given.
    std::string text(Language language) const {
        return language == Language::English && !english_.empty() ? english_ : what();
    }

private:
    std::string english_;
};

// A text that is no whole number where one was expected.
class EConvertError : public Error {
public:
    explicit EConvertError(const std::string& message) : Error(message) {}
    EConvertError(const std::string& czech, std::string english)
        : Error(czech, std::move(english)) {}
};

// A system call that failed, by its errno. Code that calls the system
// returns false and fills one in; reason() is the C library's wording, for
// the converter's English messages, and ErrorText (error_text.h) the Czech
// one, for the window's.
struct SystemError {
    int code = 0;
    std::string reason() const;
};

// The program's own code for a path that is there but is no regular file (a
// folder, a device, a FIFO, a socket), which a save must not replace; no
// errno says it.
inline constexpr int kErrNotRegularFile = -1;

inline std::string SystemError::reason() const {
    return code == kErrNotRegularFile ? "not a regular file" : std::strerror(code);
}

// Shown for a failure that has no message of the program's own.
inline constexpr const char* kMsgOperationFailed =
    "Operaci nelze dokon\xE8it.";  // "Operaci nelze dokončit."
// Shown when a table passes a limit of the program's, and when memory ran
// out: only a table too large for it gets there.
inline constexpr std::string_view kMsgTableTooLarge =
    "Tabulka je p\xF8\xEDli\x9A velk\xE1.";  // "Tabulka je příliš velká."
inline constexpr std::string_view kMsgTableTooLargeEnglish = "The table is too large.";

// The error of a table past the limits, in both languages.
inline Error TableTooLarge() {
    return Error(std::string(kMsgTableTooLarge), std::string(kMsgTableTooLargeEnglish));
}

// The text to show the user for a failure: the program's own message, or one
// of the two above in place of a library's internal name ("std::bad_alloc").
inline std::string UserMessage(const std::exception& error) {
    if (dynamic_cast<const Error*>(&error) != nullptr) {
        return error.what();
    }
    if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr ||
        dynamic_cast<const std::length_error*>(&error) != nullptr) {
        return std::string(kMsgTableTooLarge);
    }
    return kMsgOperationFailed;
}

}  // namespace kalupa
