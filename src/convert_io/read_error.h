#pragma once

#include <string>
#include <utility>

#include "platform/error.h"

namespace kalupa {

// A failure to read the table's text: the system's reason, or the
// program's own, in Czech and English (Windows-1250 text, as every Error's),
// so that a message around it is wholly in one language.
class ReadError : public Error {
public:
    ReadError(const std::string& czech, std::string english) : Error(czech, std::move(english)) {}

    // A system call's failure by its errno: ErrorText's Czech reason and the
    // C library's English one.
    static ReadError OfSystem(int code);
    // The input became shorter between two reads of it.
    static ReadError InputChanged();
    // Why the input (or, `decoded`, the text decoded from it) could not be
    // kept in a temporary file.
    static ReadError NotKept(const ReadError& why, bool decoded);
    // The temporary folder has too little room left for the input.
    static ReadError NoRoom(const std::string& folder, bool decoded);
};

}  // namespace kalupa
