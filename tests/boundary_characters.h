#pragma once

#include <array>
#include <string_view>

// The characters every Unicode boundary is tested with: what comes in as UTF-8
// and what the program holds as Windows-1250 text. A character Windows-1250
// lacks becomes one numeric character reference; nothing becomes "?".
namespace kalupa::test {

struct BoundaryCharacter {
    const char* name;
    std::string_view utf8;
    std::string_view text;
};

inline constexpr std::array kBoundaryCharacters = {
    BoundaryCharacter{
        "Czech letters", "Žluťoučký kůň úpěl ďábelské ódy",
        "\x8Elu\x9Dou\xE8k\xFD k\xF9\xF2 \xFAp\xECl \xEF\xE1\x62\x65lsk\xE9 \xF3\x64y"},
    // The bytes the code page leaves unassigned travel as the C1 controls.
    BoundaryCharacter{"unassigned bytes", "\xC2\x81\xC2\x83\xC2\x88\xC2\x90\xC2\x98",
                      "\x81\x83\x88\x90\x98"},
    BoundaryCharacter{"euro sign", "€", "\x80"},
    // Czech numbers and typography keep their no-break spaces: byte 0xA0.
    BoundaryCharacter{"no-break space",
                      "12\xC2\xA0"
                      "500 v\xC2\xA0Praze",
                      "12\xA0"
                      "500 v\xA0Praze"},
    BoundaryCharacter{"arrow", "→", "&#8594;"},
    BoundaryCharacter{"one half", "½", "&#189;"},
    BoundaryCharacter{"Cyrillic", "Жук", "&#1046;&#1091;&#1082;"},
    // Outside the Basic Multilingual Plane: one reference, not one per half.
    BoundaryCharacter{"emoji", "\xF0\x9F\x98\x80", "&#128512;"},
    BoundaryCharacter{"lone ampersand", "a & b", "a & b"},
    BoundaryCharacter{"reference typed", "&#8594;", "&#8594;"},
};

}  // namespace kalupa::test
