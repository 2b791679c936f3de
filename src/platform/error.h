#pragma once

#include <new>
#include <stdexcept>
#include <string>

namespace kalupa {

// An error that stops an operation. The message is Windows-1250 text, as every
// text inside the program; the window converts it for display, the converter
// for the terminal.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
};

// A text that is no whole number where one was expected.
class EConvertError : public Error {
public:
    explicit EConvertError(const std::string& message) : Error(message) {}
};

// Shown for a failure that has no message of the program's own.
inline constexpr const char* kMsgOperationFailed =
    "Operaci nelze dokon\xE8it.";  // "Operaci nelze dokončit."
// Shown when memory ran out: only a table too large for it gets there.
inline constexpr const char* kMsgOutOfMemory =
    "Tabulka je p\xF8\xEDli\x9A velk\xE1.";  // "Tabulka je příliš velká."

// The text to show the user for a failure: the program's own message, or one
// of the two above in place of a library's internal name ("std::bad_alloc").
inline std::string UserMessage(const std::exception& error) {
    if (dynamic_cast<const Error*>(&error) != nullptr) {
        return error.what();
    }
    if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr ||
        dynamic_cast<const std::length_error*>(&error) != nullptr) {
        return kMsgOutOfMemory;
    }
    return kMsgOperationFailed;
}

}  // namespace kalupa
