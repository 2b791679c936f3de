#pragma once

#include <string>
#include <string_view>

#include "platform/error.h"

// The errors of the file commands and the preview page, worded for the user.
namespace kalupa {

enum class FileAction { Read, Create, Write };

// "Soubor „<path>“ nelze přečíst: <reason>" and the like, as Windows-1250
// text. The path is shown converted from the system's UTF-8 file names.
Error FileError(FileAction action, std::string_view path, std::string_view reason);

}  // namespace kalupa
