#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The encodings of the files the program reads and writes. Inside, every text
// is Windows-1250; a character that Windows-1250 lacks is held as an HTML
// numeric character reference ("&#8594;" for U+2192), which a browser shows as
// the character itself, in content and in attribute values alike.
namespace kalupa {

enum class TextEncoding { Windows1250, Utf8 };

// "windows-1250" or "utf-8".
std::string_view EncodingName(TextEncoding encoding);
// The encoding of a name as EncodingName gives it, in any letter case.
std::optional<TextEncoding> EncodingNamed(std::string_view name);

// Appends "&#N;" with the decimal code point.
void AppendCharacterReference(std::string& out, char32_t codePoint);

// Builds the program's text from Unicode text, one byte a character where
// Windows-1250 has it. The buffer is sized for one byte a unit of the input at
// the start and grows only where a character needs more (its reference), so
// that `remaining`, the units still to come, always fit.
class TextBuilder {
public:
    explicit TextBuilder(std::size_t units);
    void put(char byte) { data_[size_++] = byte; }
    // `count` bytes for as many units of the input.
    void put(const char* bytes, std::size_t count);
    // A text longer than the units it stands for (a reference, say).
    void putLonger(std::string_view text, std::size_t remaining);
    void putReference(char32_t codePoint, std::size_t remaining);
    std::string take() &&;

private:
    std::string out_;
    char* data_;
    std::size_t size_ = 0;
};

// A file to read as UTF-8: it starts with the UTF-8 byte-order mark, or it is
// valid UTF-8 holding at least one multi-byte sequence. Windows-1250 text with
// its letters above 0x7F is practically never valid UTF-8.
bool LooksLikeUtf8(std::string_view bytes);

// What LooksLikeUtf8 finds after the mark, for texts checked in parts that
// start after a line feed: any Invalid part makes the whole invalid, else any
// MultiByte part makes it UTF-8.
enum class Utf8Scan { Invalid, AsciiOnly, MultiByte };
Utf8Scan ScanUtf8(std::string_view bytes);
bool StartsWithByteOrderMark(std::string_view bytes);

// UTF-8 to Windows-1250 text: a leading byte-order mark is dropped, a
// character Windows-1250 has becomes its byte (the five unassigned bytes come
// from the C1 controls of the same number), any other character its reference
// (one for a character outside the Basic Multilingual Plane), and each byte
// that starts no valid sequence the reference of U+FFFD. A part of a text
// that does not start it keeps a mark it starts with (`dropMark` false).
std::string Utf8ToText(std::string_view utf8, bool dropMark = true);
// The size of Utf8ToText(utf8, dropMark), found without making the text, so
// that a text too large to hold is refused before it is made (a byte that
// starts no valid sequence becomes eight, "&#65533;").
std::size_t Utf8TextSize(std::string_view utf8, bool dropMark = true);
// Utf8ToText written at `out`, which has room for Utf8TextSize(utf8,
// dropMark) bytes; returns where the written bytes end.
char* WriteUtf8AsText(std::string_view utf8, bool dropMark, char* out);
// Utf8ToText's text is never more than this many times its input's bytes:
// a byte that starts no valid sequence becomes "&#65533;", any character
// fewer bytes a byte. Room for that many, and no sizing first, is one pass.
inline constexpr std::size_t kUtf8TextGrowth = 8;

// Appends `text`, in `encoding`, with every control character shown as \xNN
// (upper-case hex), so that no byte of a file's content or name can drive a
// terminal or break a message's line: C0 controls, DEL and the C1 controls
// (in Windows-1250 its five unassigned bytes; in UTF-8 their two-byte forms
// and every byte that starts no valid sequence, such as a lone 0x9B).
void AppendShowingControls(std::string& out, std::string_view text, TextEncoding encoding);

// The byte order of UTF-16 text.
enum class Utf16Order { LittleEndian, BigEndian };

// The byte order that a UTF-16 byte-order mark at the start of `bytes` names;
// none without one.
std::optional<Utf16Order> Utf16ByteOrderMark(std::string_view bytes);

// The byte order of UTF-16 without a byte-order mark, told from where the NUL
// bytes stand in `head` (a text's first bytes, kUtf16SampleBytes are
// enough): in UTF-16 of a table, mostly Latin letters, digits, tabs and line
// breaks, one byte of most units is NUL, and a Windows-1250 text holds no
// NUL. The order whose high bytes hold NULs in at least half the units and
// at least four times as many as the low bytes; none otherwise.
std::optional<Utf16Order> Utf16OrderByNuls(std::string_view head);
inline constexpr std::size_t kUtf16SampleBytes = 4096;

// The byte order of UTF-16 text: by its mark, else by Utf16OrderByNuls.
std::optional<Utf16Order> RecognisedUtf16(std::string_view bytes);

// UTF-16 in `order` to Windows-1250 text, as Utf8ToText does for UTF-8: a
// leading byte-order mark is dropped, a character Windows-1250 has becomes its
// byte, any other its reference (one for a surrogate pair), and an unpaired
// surrogate or an odd last byte the reference of U+FFFD. A part of a text
// that does not start it keeps a mark it starts with (`dropMark` false).
std::string Utf16ToText(std::string_view utf16, Utf16Order order, bool dropMark = true);
// The size of Utf16ToText(utf16, order), found without making the text.
std::size_t Utf16TextSize(std::string_view utf16, Utf16Order order);
// Utf16ToText written at `out`, which has room for Utf16TextSize(utf16,
// order) bytes; returns where the written bytes end.
char* WriteUtf16AsText(std::string_view utf16, Utf16Order order, char* out);

// UTF-16 in `order` as UTF-8, decoded as Utf16ToText does (a leading mark
// dropped unless `dropMark` is false, an unpaired surrogate or an odd last
// byte U+FFFD), for a reader that must see the characters before they
// become the program's text.
std::string Utf16ToUtf8(std::string_view utf16, Utf16Order order, bool dropMark = true);

// The bytes of a file whose encoding the program recognises: UTF-16 by its
// byte-order mark or its NUL bytes (RecognisedUtf16), UTF-8 as LooksLikeUtf8
// finds it, else Windows-1250 as they are.
std::string DecodeRecognisedText(std::string_view bytes);

// The program's text as file bytes in `encoding`, without a byte-order mark.
// Windows-1250: unchanged. UTF-8: each decimal reference "&#N;" to a
// character that Windows-1250 lacks (the form Utf8ToText gives it) is
// written as the character itself; every other reference stays as it is.
std::string EncodeText(std::string_view text, TextEncoding encoding);

// The code point of the decimal reference "&#N;" at `at` (N without leading
// zeros) when it stands for a character Windows-1250 lacks, which the text
// can only hold as a reference; its length goes to `length`. 0 otherwise:
// references to characters Windows-1250 has (such as "&#60;" for "<") are
// markup of their own, and the C1 range reads as Windows-1252 in a browser.
// These are the references EncodeText writes as characters.
char32_t LackedCharacterAt(std::string_view text, std::size_t at, std::size_t& length);
// The longest such reference, "&#1114111;".
inline constexpr std::size_t kLongestLackedReference = 10;

// What EncodeText does to such references, for UTF-8 made otherwise: writes
// each in `data`'s `size` bytes as its character, in place (its UTF-8 form is
// never longer), and returns the new size.
std::size_t WriteLackedCharacters(char* data, std::size_t size);

}  // namespace kalupa
