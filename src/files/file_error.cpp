#include "files/file_error.h"

#include "platform/text_encoding.h"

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
    // A file name beyond Windows-1250 keeps its characters as references,
    // which the message box shows as the characters again.
    return Error(Utf8ToText(utf8, false));
}

}  // namespace kalupa
