#pragma once

#include <string>
#include <string_view>

// Whole files as bytes, for opening a text file into the input and saving the
// markup. Paths are the system's file names; texts are taken and written as
// they are, without any code-page conversion.
namespace kalupa {

// The whole content of the file. Throws kalupa::Error naming the file and the
// system's reason when it cannot be opened or read.
std::string ReadTextFile(const std::string& path);

// Creates the file, or replaces the content of an existing one, with exactly
// `bytes` (an empty text gives an empty file). Every write and the closing are
// checked; a failure throws kalupa::Error naming the file and the reason.
void WriteTextFile(const std::string& path, std::string_view bytes);

}  // namespace kalupa
