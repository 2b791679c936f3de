#include "convert_io/read_error.h"

#include "platform/error_text.h"
#include "platform/text_encoding.h"

namespace kalupa {
namespace {

// Czech words written in UTF-8 here, as the program's text.
std::string program(std::string_view utf8) {
    return Utf8ToText(utf8, false);
}

}  // namespace

ReadError ReadError::OfSystem(int code) {
    return ReadError(program(ErrorText(code)), SystemError{code}.reason());
}

ReadError ReadError::InputChanged() {
    return ReadError(program("vstup se během čtení změnil"), "the input changed while it was read");
}

ReadError ReadError::NotKept(const ReadError& why, bool decoded) {
    const std::string czech = decoded
                                  ? program("dekódovaný text nelze uchovat v dočasném souboru: ")
                                  : program("vstup nelze uchovat v dočasném souboru: ");
    const std::string english = decoded ? "cannot keep the decoded text in a temporary file: "
                                        : "cannot keep the input in a temporary file: ";
    return ReadError(czech + why.text(Language::Czech), english + why.text(Language::English));
}

ReadError ReadError::NoRoom(const std::string& folder, bool decoded) {
    // The folder's name is the file system's bytes: characters beyond
    // Windows-1250 keep their references, as a file name in the window's
    // messages does.
    const std::string name = program(folder);
    return NotKept(ReadError(program("v ") + name + program(" zbývá příliš málo volného místa"),
                             name + " has too little free space left"),
                   decoded);
}

}  // namespace kalupa
