/*
 * Puts a Czech sentence about a file that can't be read, created or written together in UTF-8,
 * then converts it whole to the Windows-1250 that Error takes.
 */
#include "commands/file_error.h"

#include "platform/cp1250.h"

namespace kalupa {

Error FileError(FileAction action, std::string_view path, std::string_view reason) {
    const char* verb = action == FileAction::Read     ? "přečíst"
                       : action == FileAction::Create ? "vytvořit"
                                                      : "zapsat";
    std::string utf8 = "Soubor „";
    utf8 += path;
    utf8 += "“ nelze ";
    utf8 += verb;
    utf8 += ": ";
    utf8 += reason;
    utf8 += '.';
    return Error(cp1250::fromUtf8(utf8));
}

}  // namespace kalupa
