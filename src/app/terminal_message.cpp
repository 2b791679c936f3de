/*
 * Builds the line in memory and writes it with one call; the final line break follows the
 * escaping, so it stays real.
 */
#include "app/terminal_message.h"

#include <unistd.h>

#include <string>

#include "platform/file_handle.h"
#include "platform/text_encoding.h"

namespace kalupa {

void PrintToTerminal(std::string_view utf8Message) {
    std::string line = "kalupa: ";
    AppendShowingControls(line, utf8Message, TextEncoding::Utf8);
    line += '\n';
    FileWriteAll(STDERR_FILENO, line.data(), line.size());
}

}  // namespace kalupa
