#pragma once

#include <string>

namespace kalupa {

// The reason of a failed system call as the user reads it in a message: a
// Czech text (UTF-8, starting in lower case, to follow a colon) for the errors
// a file command meets, whatever the locale the program runs in; the error's
// number for the rare others.
std::string ErrorText(int code);

}  // namespace kalupa
