#pragma once

#include <QString>
#include <string>
#include <string_view>

// The boundary between the program's Windows-1250 texts and Qt's Unicode.
namespace kalupa {

// Every byte 0x01-0xFF converts and converts back unchanged.
QString toQString(std::string_view cp1250);

// A character without a Windows-1250 form becomes "?".
std::string fromQString(const QString& text);

}  // namespace kalupa
