#pragma once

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

}  // namespace kalupa
