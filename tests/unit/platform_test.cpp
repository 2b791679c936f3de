#include <gtest/gtest.h>
#include <iconv.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "boundary_characters.h"
#include "platform/byte_pieces.h"
#include "platform/cp1250.h"
#include "platform/error.h"
#include "platform/file_handle.h"
#include "platform/huge_pages.h"
#include "platform/letter_case.h"
#include "platform/line_starts.h"
#include "platform/path.h"
#include "platform/replace_file.h"
#include "platform/retry.h"
#include "platform/str_to_int.h"
#include "platform/text_encoding.h"
#include "platform/text_lines.h"
#include "platform/utf8_wide.h"
#include "test_support.h"

namespace kalupa {
namespace {

using test::W;

// The five byte values to which Windows-1250 assigns no character. The round-trip test expects
// them to map to the code point of the same number, and the iconv comparison leaves them out.
bool IsUnassigned(int b) {
    return b == 0x81 || b == 0x83 || b == 0x88 || b == 0x90 || b == 0x98;
}

TEST(Cp1250, EveryByteRoundTripsThroughUnicodeAndUtf8) {
    for (int b = 1; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        const char32_t cp = cp1250::toUnicode(byte);
        EXPECT_EQ(cp1250::fromUnicode(cp), b) << "byte " << b;
        const std::string one(1, static_cast<char>(byte));
        EXPECT_EQ(Utf8ToText(cp1250::toUtf8(one)), one) << "byte " << b;
        if (IsUnassigned(b)) {
            EXPECT_EQ(cp, char32_t(b)) << "unassigned byte " << b << " maps to its C1 control";
        }
    }
    EXPECT_EQ(cp1250::fromUnicode(0x4E2D), -1) << "a CJK character has no byte";
}

// glibc's own Windows-1250 table is an independent reference for the assigned bytes.
// The fast conversion, thirty-two bytes at a time where the processor allows,
// gives the form of the plain one for every byte (those of three UTF-8 bytes
// included) at every length and place in a piece.
TEST(Cp1250, FastUtf8IsThePlainForm) {
    std::string every;
    for (int b = 1; b < 256; ++b) {
        every += static_cast<char>(b);
    }
    unsigned state = 7;
    auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return state >> 16;
    };
    std::vector<std::string> texts = {"", "a", every, every + every};
    for (int round = 0; round < 400; ++round) {
        std::string text(next() % 100, 'x');
        for (char& c : text) {
            const unsigned pick = next();
            c = pick % 3 == 0 ? static_cast<char>(0x80 + next() % 128)
                              : static_cast<char>('a' + pick % 26);
        }
        texts.push_back(text);
    }
    for (const std::string& text : texts) {
        std::vector<char> out(3 * text.size() + 64);
        const char* end = cp1250::writeUtf8Fast(text, out.data());
        ASSERT_EQ(std::string(static_cast<const char*>(out.data()), end), cp1250::toUtf8(text))
            << text.size() << " bytes";
    }
}

TEST(Cp1250, AssignedBytesAgreeWithIconv) {
    iconv_t cd = iconv_open("UTF-8", "CP1250");
    // iconv_open's failure is the handle (iconv_t)-1.
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));  // NOLINT(performance-no-int-to-ptr)
    int compared = 0;
    for (int b = 1; b < 256; ++b) {
        if (IsUnassigned(b)) {
            continue;
        }
        char in = static_cast<char>(b);
        char out[8] = {};
        char* inPtr = &in;
        char* outPtr = out;
        size_t inLeft = 1;
        size_t outLeft = sizeof out;
        ASSERT_NE(iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft), static_cast<size_t>(-1))
            << "byte " << b;
        EXPECT_EQ(cp1250::toUtf8(std::string(1, in)), std::string(out, outPtr)) << "byte " << b;
        ++compared;
    }
    iconv_close(cd);
    EXPECT_EQ(compared, 250);
}

// Messages show control characters as \xNN: C0, DEL and the C1 controls, in
// Windows-1250 text its unassigned bytes, in UTF-8 text their two-byte forms
// and every byte outside a valid sequence; letters stay.
TEST(TextEncoding, ControlCharactersShownInMessages) {
    struct Case {
        const char* text;
        TextEncoding encoding;
        const char* shown;
    };
    for (const Case& c : {
             Case{"a\x1b]0;x\x07"
                  "b\t\x7f",
                  TextEncoding::Utf8, "a\\x1B]0;x\\x07b\\x09\\x7F"},
             Case{"\xC2\x9B"
                  "2J",
                  TextEncoding::Utf8, "\\x9B2J"},
             Case{"\x9B"
                  "2J \xFF",
                  TextEncoding::Utf8, "\\x9B2J \\xFF"},
             Case{"\xC5\xBElu\xC5\xA5 \xE2\x86\x92", TextEncoding::Utf8,
                  "\xC5\xBElu\xC5\xA5 \xE2\x86\x92"},
             Case{"\x9Elu\x9D \x81\x98", TextEncoding::Windows1250, "\x9Elu\x9D \\x81\\x98"},
         }) {
        std::string out = ">";
        AppendShowingControls(out, c.text, c.encoding);
        EXPECT_EQ(out, std::string(">") + c.shown) << c.text;
    }
}

TEST(TextEncoding, BoundaryCharactersFromUtf8AndBack) {
    for (const test::BoundaryCharacter& c : test::kBoundaryCharacters) {
        EXPECT_EQ(Utf8ToText(c.utf8), c.text) << c.name;
        // Saved as UTF-8, a character Windows-1250 lacks is the character
        // itself (a reference typed as text too: the text is the same).
        const std::string saved = EncodeText(c.text, TextEncoding::Utf8);
        EXPECT_EQ(saved, std::string_view(c.name) == "reference typed" ? "→" : c.utf8) << c.name;
        EXPECT_EQ(Utf8ToText(saved), c.text) << c.name;
        EXPECT_EQ(EncodeText(c.text, TextEncoding::Windows1250), c.text) << c.name;
    }
    for (int b = 1; b < 256; ++b) {
        const std::string one(1, static_cast<char>(b));
        EXPECT_EQ(Utf8ToText(EncodeText(one, TextEncoding::Utf8)), one) << "byte " << b;
    }
}

// Only the references that stand for a character Windows-1250 lacks, in the
// form the program writes them, become characters; every other reference is
// markup of its own and stays.
TEST(TextEncoding, Utf8WritesLackedCharactersForTheirReferences) {
    const struct {
        const char* text;
        const char* utf8;
    } cases[] = {
        {"&#8594;&#8594;", "→→"},
        {"a&#189;b &#1046;", "a½b Ж"},
        {"&#160;&#65533;&#1114111;", "&#160;\xEF\xBF\xBD\xF4\x8F\xBF\xBF"},
        {"&&#8594;&;&#&", "&→&;&#&"},
        {"&#60; &#38;lt; &#269; &#128; &#159;", "&#60; &#38;lt; &#269; &#128; &#159;"},
        {"&#x2192; &#X2192; &#08594; &#8594 &#55296; &#1114112; &#99999999999;",
         "&#x2192; &#X2192; &#08594; &#8594 &#55296; &#1114112; &#99999999999;"},
        {"&amp;#8594; &#8594", "&amp;#8594; &#8594"},
        {"\xE8"
         "aj &#8594;",
         "čaj →"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeText(c.text, TextEncoding::Utf8), c.utf8) << c.text;
        EXPECT_EQ(EncodeText(c.text, TextEncoding::Windows1250), c.text) << c.text;
    }
}

TEST(TextEncoding, BoundaryCharactersFromUtf16) {
    for (const Utf16Order order : {Utf16Order::LittleEndian, Utf16Order::BigEndian}) {
        for (const test::BoundaryCharacter& c : test::kBoundaryCharacters) {
            const std::string marked = test::Utf16Of(c.utf8, order, true);
            EXPECT_EQ(Utf16ToText(marked, order), c.text) << c.name;
            EXPECT_EQ(Utf16ToText(test::Utf16Of(c.utf8, order, false), order), c.text) << c.name;
            EXPECT_EQ(Utf16ByteOrderMark(marked), order) << c.name;
            EXPECT_EQ(DecodeRecognisedText(marked), c.text) << c.name;
        }
    }
}

TEST(TextEncoding, MalformedUtf16BecomesTheReplacementCharacter) {
    const struct {
        const char* name;
        std::string_view in;
        std::string_view out;
    } cases[] = {
        {"lone high surrogate",
         std::string_view("\x3D\xD8"
                          "a\0",
                          4),
         "&#65533;a"},
        {"lone low surrogate", std::string_view("\x00\xDC", 2), "&#65533;"},
        {"high surrogate at the end", std::string_view("a\0\x3D\xD8", 4), "a&#65533;"},
        {"odd last byte", std::string_view("a\0b", 3), "a&#65533;"},
        {"the other mark is no character of it", "\xFE\xFF", "&#65534;"},
        {"NUL kept", std::string_view("a\0\0\0", 4), std::string_view("a\0", 2)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf16ToText(c.in, Utf16Order::LittleEndian), c.out) << c.name;
        // Sized first and written in place, as the converter decodes.
        std::string placed(Utf16TextSize(c.in, Utf16Order::LittleEndian), '\0');
        EXPECT_EQ(WriteUtf16AsText(c.in, Utf16Order::LittleEndian, placed.data()),
                  placed.data() + placed.size())
            << c.name;
        EXPECT_EQ(placed, c.out) << c.name;
    }
}

TEST(TextEncoding, RecognisedFileEncodings) {
    using namespace std::string_view_literals;
    EXPECT_EQ(DecodeRecognisedText("\xFF\xFE\x0D\x01"
                                   "a\0"sv),
              "\xE8"
              "a");  // UTF-16LE "ča"
    EXPECT_EQ(DecodeRecognisedText("\xFE\xFF\x01\x0D\0a"sv),
              "\xE8"
              "a");  // UTF-16BE
    EXPECT_EQ(DecodeRecognisedText("\xC4\x8D"
                                   "a"),
              "\xE8"
              "a");  // UTF-8
    EXPECT_EQ(DecodeRecognisedText("\xE8"
                                   "a"),
              "\xE8"
              "a");  // Windows-1250
    EXPECT_EQ(Utf16ByteOrderMark("\xEF\xBB\xBF"), std::nullopt);
}

// UTF-16 without a byte-order mark is told by where its NULs stand; text
// with a stray NUL, or NULs on both sides, is no UTF-16.
TEST(TextEncoding, Utf16WithoutAMarkByItsNuls) {
    using namespace std::string_view_literals;
    using O = std::optional<Utf16Order>;
    const std::string le =
        test::Utf16Of("Název\tCena\r\nčaj\t12\r\n", Utf16Order::LittleEndian, false);
    const std::string be =
        test::Utf16Of("Název\tCena\r\nčaj\t12\r\n", Utf16Order::BigEndian, false);
    const std::string czech = test::Utf16Of("čšžřďťň", Utf16Order::LittleEndian, false);
    const struct {
        const char* name;
        std::string_view head;
        O order;
    } cases[] = {
        {"a table, little-endian", le, Utf16Order::LittleEndian},
        {"a table, big-endian", be, Utf16Order::BigEndian},
        {"one unit", "a\0"sv, Utf16Order::LittleEndian},
        {"Czech letters only: no NUL", czech, std::nullopt},
        {"Windows-1250 text", "N\xE1zev\tCena\r\n", std::nullopt},
        {"a stray NUL in text", "ab\0cdef\r\n"sv, std::nullopt},
        {"NULs on both sides", "\0\0\0\0a\0"sv, std::nullopt},
        {"one odd byte", "a", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf16OrderByNuls(c.head), c.order);
    }
    EXPECT_EQ(RecognisedUtf16("\xFE\xFF" + le), Utf16Order::BigEndian) << "the mark decides";
    EXPECT_EQ(DecodeRecognisedText(le), W("Název\tCena\r\nčaj\t12\r\n"));
    EXPECT_EQ(DecodeRecognisedText(be), W("Název\tCena\r\nčaj\t12\r\n"));
}

// Code points with no Windows-1250 byte are decoded to decimal character references, and malformed
// input becomes a reference to U+FFFD, which is 65533. Each rejected byte counts on its own: the
// surrogate ED A0 80 yields three references. The highest valid sequence, F4 8F BF BF, is U+10FFFF
// and gives 1114111, while F4 90 80 80 lies just past it and is rejected byte by byte.
TEST(TextEncoding, MalformedUtf8BecomesTheReplacementCharacter) {
    // The views carry their length, so the NUL row can state 3 and keep the bytes after the NUL.
    // The byte order mark and the "a" behind it are separate literals because a hex escape takes
    // in all hex digits that follow, and \xBFa would be read as one escape.
    const struct {
        const char* name;
        std::string_view in;
        std::string_view out;
    } cases[] = {
        {"mark dropped",
         "\xEF\xBB\xBF"
         "a",
         "a"},
        {"mark only at the start", "a\xEF\xBB\xBF", "a&#65279;"},
        {"truncated", "a\xC3", "a&#65533;"},
        {"lone continuation", "\x80z", "&#65533;z"},
        {"overlong", "\xC0\xAF", "&#65533;&#65533;"},
        {"surrogate", "\xED\xA0\x80", "&#65533;&#65533;&#65533;"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", "&#65533;&#65533;&#65533;&#65533;"},
        {"last code point", "\xF4\x8F\xBF\xBF", "&#1114111;"},
        {"Windows-1250 Czech", "\xE8\x61", "&#65533;a"},
        {"NUL kept", std::string_view("a\0b", 3), std::string_view("a\0b", 3)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8ToText(c.in), c.out) << c.name;
    }
}

// Detection needs positive evidence: at least one valid multi-byte sequence or a leading mark, and
// no invalid byte anywhere. Plain ASCII therefore gives false, as it reads the same in both
// encodings. The pair C3 A1 is also two Windows-1250 letters, yet it counts as UTF-8, so very
// short texts can be ambiguous.
TEST(TextEncoding, Utf8IsRecognisedButNeverInWindows1250Czech) {
    const struct {
        const char* name;
        std::string_view bytes;
        bool utf8;
    } cases[] = {
        {"empty", "", false},
        {"ASCII", "Cena\t12\r\n", false},
        {"mark and ASCII",
         "\xEF\xBB\xBF"
         "Cena\r\n",
         true},
        {"mark alone", "\xEF\xBB\xBF", true},
        {"Czech UTF-8", "Cena: 12 Kč, šířka\r\n", true},
        {"emoji", "\xF0\x9F\x98\x80", true},
        {"Czech Windows-1250", test::kBoundaryCharacters[0].text, false},
        {"Windows-1250 a la UTF-8 pair", "\xC3\xA1", true},
        {"invalid after valid", "Kč\xE8", false},
        {"overlong", "\xC0\x80", false},
        {"surrogate", "\xED\xA0\x80", false},
        {"truncated", "a\xE2\x86", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LooksLikeUtf8(c.bytes), c.utf8) << c.name;
    }
    const std::string czech =
        W("Příliš žluťoučký kůň úpěl ďábelské ódy. Česká republika, Škoda, Řečení, Šumava, "
          "účetní období, Ústí nad Labem, Čtvrť, ŽĎÁR\r\n");
    EXPECT_FALSE(LooksLikeUtf8(czech));
    // One invalid byte is enough to reject the whole text and could hide a neighbouring pair that
    // looks like UTF-8. Testing each two-byte window alone shows that no adjacent letters of this
    // sample form such a pair. The last window holds one byte, since substr stops at the end.
    for (std::size_t i = 0; i < czech.size(); ++i) {
        EXPECT_FALSE(LooksLikeUtf8(std::string_view(czech).substr(i, 2))) << "at " << i;
    }
}

TEST(TextEncoding, PartsOfATextScannedAndDecodedAlone) {
    EXPECT_EQ(ScanUtf8(""), Utf8Scan::AsciiOnly);
    EXPECT_EQ(ScanUtf8("abc\r\n"), Utf8Scan::AsciiOnly);
    EXPECT_EQ(ScanUtf8("abc \xC5\xBE"), Utf8Scan::MultiByte);
    // A valid character earlier in the part does not help: the lone lead byte C5 at the end makes
    // the whole part invalid. A caller that splits a text must therefore cut between characters.
    EXPECT_EQ(ScanUtf8("\xC5\xBE \xC5"), Utf8Scan::Invalid);
    EXPECT_TRUE(StartsWithByteOrderMark("\xEF\xBB\xBF"));
    EXPECT_FALSE(StartsWithByteOrderMark("K\xC4\x8D"));
    // A later part keeps a mark it starts with: there it is a character.
    EXPECT_EQ(Utf8ToText("\xEF\xBB\xBFx", false), "&#65279;x");
}

TEST(TextEncoding, NamesInAnyCase) {
    EXPECT_EQ(EncodingNamed("windows-1250"), TextEncoding::Windows1250);
    EXPECT_EQ(EncodingNamed("UTF-8"), TextEncoding::Utf8);
    // Letter case is ignored but spelling is not: the name without its hyphen is unknown and gives
    // nullopt, not a default encoding.
    EXPECT_EQ(EncodingNamed("utf8"), std::nullopt);
    EXPECT_EQ(EncodingNamed(""), std::nullopt);
    EXPECT_EQ(EncodingName(TextEncoding::Utf8), "utf-8");
    EXPECT_EQ(EncodingName(TextEncoding::Windows1250), "windows-1250");
}

// The two strings pair up by position, so a letter added to one needs its partner at the same
// place in the other.
TEST(LetterCase, AsciiAndAccentedLettersPair) {
    const std::string small = W("abcxyzšśťžźłąşľżáčďéěíňóřůúýöüäôŕĺľ");
    const std::string capital = W("ABCXYZŠŚŤŽŹŁĄŞĽŻÁČĎÉĚÍŇÓŘŮÚÝÖÜÄÔŔĹĽ");
    EXPECT_EQ(AnsiUpperCase(small), capital);
    EXPECT_EQ(AnsiLowerCase(capital), small);
}

TEST(LetterCase, WholeUpperHalfAndCharactersWithoutPartner) {
    // In this range a small letter lies 0x20 above its capital, as E8 (č) does above C8 (Č). F7 is
    // the exception: it and D7 are the division and multiplication signs. FF stays outside the
    // loop because it is the dot above, not the capital or small form of DF (ß); both are checked
    // below as unchanged.
    for (int c = 0xE0; c <= 0xFE; ++c) {
        const std::string small(1, static_cast<char>(c));
        if (c == 0xF7) {  // ÷
            EXPECT_EQ(AnsiUpperCase(small), small);
            continue;
        }
        const std::string capital(1, static_cast<char>(c - 0x20));
        EXPECT_EQ(AnsiUpperCase(small), capital) << c;
        EXPECT_EQ(AnsiLowerCase(capital), small) << c;
    }
    for (const char* unchanged : {"ß", "µ", "˙", "×", "÷", "0", "§"}) {
        const std::string text = W(unchanged);
        EXPECT_EQ(AnsiUpperCase(text), text) << unchanged;
        EXPECT_EQ(AnsiLowerCase(text), text) << unchanged;
    }
    // One byte maps to one byte: no length ever changes, NUL included.
    std::string all;
    for (int c = 0; c < 256; ++c) {
        all.push_back(static_cast<char>(c));
    }
    EXPECT_EQ(AnsiUpperCase(all).size(), 256u);
    EXPECT_EQ(AnsiLowerCase(all).size(), 256u);
}

// The value is compared only where valid is true; rejected rows hold 0 as a filler.
struct NumberCase {
    const char* text;
    bool valid;
    int value;
};

class StrToIntCases : public ::testing::TestWithParam<NumberCase> {};

TEST_P(StrToIntCases, ParsesOrRejects) {
    const NumberCase& c = GetParam();
    const std::optional<int> got = TryStrToInt(c.text);
    // This has to be an ASSERT: it ends the test on a mismatch, so the dereference below cannot
    // reach an empty optional.
    ASSERT_EQ(got.has_value(), c.valid) << '"' << c.text << '"';
    if (c.valid) {
        EXPECT_EQ(*got, c.value);
        EXPECT_EQ(StrToInt(c.text), c.value);
    } else {
        EXPECT_THROW(StrToInt(c.text), EConvertError);
    }
}

// Leading spaces are accepted, but a trailing space or a leading tab is not, and a sign must stand
// directly before the digits. The limits are tested one step each side: 2147483647 parses, while
// 2147483648 is refused instead of wrapping to a negative number.
INSTANTIATE_TEST_SUITE_P(Texts, StrToIntCases,
                         ::testing::Values(NumberCase{"0", true, 0}, NumberCase{"007", true, 7},
                                           NumberCase{"  12", true, 12}, NumberCase{"-5", true, -5},
                                           NumberCase{"+5", true, 5}, NumberCase{" -0", true, 0},
                                           NumberCase{"2147483647", true, INT_MAX},
                                           NumberCase{"-2147483648", true, INT_MIN},
                                           NumberCase{"2147483648", false, 0},
                                           NumberCase{"-2147483649", false, 0},
                                           NumberCase{"99999999999999999999", false, 0},
                                           NumberCase{"", false, 0}, NumberCase{" ", false, 0},
                                           NumberCase{"1 ", false, 0}, NumberCase{"0x1", false, 0},
                                           NumberCase{"+", false, 0}, NumberCase{"-", false, 0},
                                           NumberCase{"1a", false, 0}, NumberCase{"--1", false, 0},
                                           NumberCase{"- 1", false, 0}, NumberCase{"1.0", false, 0},
                                           NumberCase{"\t1", false, 0}));

TEST(StrToInt, ErrorMessageNamesTheText) {
    try {
        StrToInt("12x");
        // FAIL records the failure and returns from the test; it throws nothing, so the catch
        // below does not swallow it.
        FAIL() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_EQ(std::string(e.what()), W("'12x' není platné celé číslo."));
    }
    EXPECT_EQ(InvalidNumberMessage(""), W("'' není platné celé číslo."));
}

// A damaged value appears as a short excerpt with its control characters
// shown, never whole or raw.
TEST(StrToInt, ErrorMessageShowsAShortEscapedExcerpt) {
    // Two million digits shrink to the first 40 and the byte 0x85, the ellipsis in Windows-1250.
    // Control characters, tab and DEL among them, are written as \x and two capital hex digits,
    // while accented letters pass as they are.
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {std::string(2'000'000, '9') + "x", std::string(40, '9') + "\x85"},
        {"\x1b[2J\x07\t\x7f", "\\x1B[2J\\x07\\x09\\x7F"},
        {W("čísla"), W("čísla")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(InvalidNumberMessage(c.text), "'" + c.shown + W("' není platné celé číslo."));
    }
}

TEST(StrToInt, IntToStrIsDecimal) {
    EXPECT_EQ(IntToStr(0), "0");
    EXPECT_EQ(IntToStr(-5), "-5");
    EXPECT_EQ(IntToStr(16777215), "16777215");
}

// In each row the file path and the file name joined give back the input. The directory is the
// file path without its closing slash, except for the root, where removing it would leave nothing.
TEST(Path, ExtractFilePathDirAndName) {
    struct Case {
        const char* path;
        const char* filePath;
        const char* fileDir;
        const char* fileName;
    };
    const Case cases[] = {
        {"/data/tab.txt", "/data/", "/data", "tab.txt"},
        {"/tab.txt", "/", "/", "tab.txt"},
        {"tab.txt", "", "", "tab.txt"},
        {"/a/b/", "/a/b/", "/a/b", ""},
        {"rel/x.dat", "rel/", "rel", "x.dat"},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExtractFilePath(c.path), c.filePath) << c.path;
        EXPECT_EQ(ExtractFileDir(c.path), c.fileDir) << c.path;
        EXPECT_EQ(ExtractFileName(c.path), c.fileName) << c.path;
    }
}

}  // namespace
}  // namespace kalupa

namespace kalupa {
namespace {

// ------------------------------------------------------------ replacing files

using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// Directory iteration has no defined order, so the names are sorted to make two listings
// comparable with ==. Subfolders are listed by name but not entered.
std::vector<std::string> Entries(const TempDir& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A save through a link writes where the link points, dangling or not, and
// the link stays; a loop is refused and creates nothing.
TEST(ReplaceFile, LinksAreSavedWhereTheyPoint) {
    struct Case {
        const char* name;
        const char* link;    // what f.dat points at
        const char* target;  // the file that gets the content; nullptr: refused
        bool targetExists;
    };
    const Case cases[] = {
        {"live link", "real.dat", "real.dat", true},
        {"dangling link", "new.dat", "new.dat", false},
        {"dangling link into a folder", "sub/new.dat", "sub/new.dat", false},
        {"chain of links", "hop.dat", "real.dat", true},
        {"loop", "loop.dat", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::filesystem::create_directory(dir.file("sub"));
        WriteBytes(dir.file("real.dat"), "old");
        std::filesystem::create_symlink("real.dat", dir.file("hop.dat"));
        std::filesystem::create_symlink("f.dat", dir.file("loop.dat"));
        std::filesystem::create_symlink(c.link, dir.file("f.dat"));
        const std::vector<std::string> before = Entries(dir);
        SystemError error;
        const bool saved = ReplaceFileContent(dir.file("f.dat"), "new", error);
        EXPECT_TRUE(std::filesystem::is_symlink(dir.file("f.dat")));
        if (c.target == nullptr) {
            EXPECT_FALSE(saved);
            EXPECT_EQ(error.code, ELOOP);
            EXPECT_EQ(Entries(dir), before);
            continue;
        }
        EXPECT_TRUE(saved) << error.reason();
        EXPECT_EQ(ReadBytes(dir.file(c.target)), "new");
        EXPECT_EQ(ReadBytes(dir.file("real.dat")), c.targetExists ? "new" : "old");
    }
}

// Files saved together are written and prepared first and renamed last: a
// prepared file leaves the old one in place until its Commit.
TEST(ReplaceFile, PreparedFilesReplaceTheOldOnesOnlyWhenCommitted) {
    TempDir dir;
    WriteBytes(dir.file("a"), "old a");
    WriteBytes(dir.file("b"), "old b");
    FileReplacement a;
    FileReplacement b;
    SystemError error;
    ASSERT_TRUE(PrepareFileContent(a, dir.file("a"), "new a", error)) << error.reason();
    ASSERT_TRUE(PrepareFileContent(b, dir.file("b"), "new b", error)) << error.reason();
    EXPECT_EQ(ReadBytes(dir.file("a")), "old a");
    EXPECT_EQ(ReadBytes(dir.file("b")), "old b");
    EXPECT_EQ(ReadBytes(a.scratchPath()), "new a");
    EXPECT_EQ(Entries(dir).size(), 4u);
    ASSERT_TRUE(a.Commit(error) && b.Commit(error)) << error.reason();
    EXPECT_EQ(ReadBytes(dir.file("a")), "new a");
    EXPECT_EQ(ReadBytes(dir.file("b")), "new b");
    EXPECT_EQ(Entries(dir), (std::vector<std::string>{"a", "b"}));
    {
        FileReplacement dropped;
        ASSERT_TRUE(PrepareFileContent(dropped, dir.file("a"), "never", error));
    }
    EXPECT_EQ(ReadBytes(dir.file("a")), "new a") << "one not committed is dropped";
    EXPECT_EQ(Entries(dir), (std::vector<std::string>{"a", "b"}));
}

// Only a regular file (or a name that is free) is replaced: a device, a FIFO,
// a socket or a folder in its place, or at the end of a link, stays what it
// is, and no scratch file is made beside it. A device node is made only by
// root (a copy of /dev/zero's, in the scratch folder).
TEST(ReplaceFile, WhatIsNoRegularFileIsNeverReplaced) {
    struct Case {
        const char* name;
        // Makes the node at `path`; false when this user cannot.
        bool (*make)(const std::string& path);
        int code;
    };
    const auto fifo = [](const std::string& p) { return ::mkfifo(p.c_str(), 0600) == 0; };
    const auto device = [](const std::string& p) {
        struct stat zero {};
        return ::stat("/dev/zero", &zero) == 0 &&
               ::mknod(p.c_str(), S_IFCHR | 0666, zero.st_rdev) == 0;
    };
    const Case cases[] = {
        {"a FIFO", fifo, kErrNotRegularFile},
        {"a character device", device, kErrNotRegularFile},
        {"a socket",
         [](const std::string& p) { return ::mknod(p.c_str(), S_IFSOCK | 0600, 0) == 0; },
         kErrNotRegularFile},
        {"a folder", [](const std::string& p) { return ::mkdir(p.c_str(), 0700) == 0; }, EISDIR},
        {"a link to a FIFO",
         [](const std::string& p) {
             const std::string target = p + "-fifo";
             return ::mkfifo(target.c_str(), 0600) == 0 &&
                    ::symlink(target.c_str(), p.c_str()) == 0;
         },
         kErrNotRegularFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.file("f.dat");
        if (!c.make(path)) {
            EXPECT_NE(::geteuid(), 0u) << "root can make every node";
            continue;
        }
        struct stat before {};
        ASSERT_EQ(::lstat(path.c_str(), &before), 0);
        const std::vector<std::string> entries = Entries(dir);
        SystemError error;
        EXPECT_FALSE(ReplaceFileContent(path, "new", error));
        EXPECT_EQ(error.code, c.code);
        EXPECT_TRUE(HoldsNonRegularFile(path));
        struct stat after {};
        ASSERT_EQ(::lstat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(Entries(dir), entries) << "nothing made beside it";
    }
    SystemError error{kErrNotRegularFile};
    EXPECT_EQ(error.reason(), "not a regular file");
    TempDir dir;
    EXPECT_FALSE(HoldsNonRegularFile(dir.file("free")));
    WriteBytes(dir.file("file"), "x");
    EXPECT_FALSE(HoldsNonRegularFile(dir.file("file")));
}

// Scratch files that an earlier save of the same file left when it was
// killed are removed by the next save; a save still writing holds its own
// locked, and names of any other pattern or file stay.
TEST(ReplaceFile, ScratchFilesOfKilledSavesAreRemoved) {
    TempDir dir;
    const std::string path = dir.file("f.dat");
    for (int i = 0; i < 3; ++i) {
        const pid_t killed = ::fork();
        if (killed == 0) {
            FileReplacement replacement;
            SystemError error;
            replacement.Begin(path, error);
            if (::write(replacement.handle(), "partial", 7) != 7) {
                ::_exit(1);
            }
            ::_exit(0);  // ends as a killed save does: nothing cleaned up
        }
        ::waitpid(killed, nullptr, 0);
    }
    ASSERT_EQ(Entries(dir).size(), 1u) << "each save removed the one killed before it";
    FileReplacement running;
    SystemError error;
    ASSERT_TRUE(running.Begin(path, error)) << error.reason();
    for (const char* other : {"f.dat.kalupa-abc", "f.dat.kalupa-abc12!", "g.dat.kalupa-Ab12Cd",
                              "f.dat.bak", "f.dat.orig12"}) {
        WriteBytes(dir.file(other), "keep");
    }
    const std::vector<std::string> kept = Entries(dir);
    ASSERT_EQ(kept.size(), 6u) << "the killed save's file is gone, the running one's stays";
    ASSERT_TRUE(ReplaceFileContent(path, "whole", error)) << error.reason();
    std::vector<std::string> expected = kept;
    expected.push_back("f.dat");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Entries(dir), expected) << "the running save's file stays";
    EXPECT_TRUE(running.Commit(error)) << error.reason();
    EXPECT_EQ(ReadBytes(path), "");
}

// One sweep of a folder for many saves: the abandoned scratch files of each
// file named go, a locked one, another file's and look-alikes stay.
TEST(ReplaceFile, OneSweepRemovesTheAbandonedScratchFilesOfManyFiles) {
    TempDir dir;
    for (const char* abandoned : {"a.html.kalupa-Ab12Cd", "b.html.kalupa-xyz789"}) {
        WriteBytes(dir.file(abandoned), "partial");
    }
    for (const char* other : {"c.html.kalupa-Ab12Cd", "a.html.kalupa-abc", "a.html.kalupa-ab!12c",
                              "a.html", "b.html.bak"}) {
        WriteBytes(dir.file(other), "keep");
    }
    FileReplacement running;
    SystemError error;
    ASSERT_TRUE(running.Begin(dir.file("b.html"), error)) << error.reason();
    std::vector<std::string> expected = Entries(dir);
    RemoveAbandonedScratchFiles({dir.file("a.html"), dir.file("b.html")});
    expected.erase(std::remove_if(expected.begin(), expected.end(),
                                  [](const std::string& e) {
                                      return e == "a.html.kalupa-Ab12Cd" ||
                                             e == "b.html.kalupa-xyz789";
                                  }),
                   expected.end());
    EXPECT_EQ(Entries(dir), expected) << "the running save's file stays";
    EXPECT_TRUE(running.Commit(error)) << error.reason();
}

// The replaced file keeps its owner, group and mode (root can set them).
TEST(ReplaceFile, OwnerGroupAndModeKept) {
    TempDir dir;
    const std::string path = dir.file("f.dat");
    WriteBytes(path, "old");
    ::chmod(path.c_str(), 0640);
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    }
    SystemError error;
    ASSERT_TRUE(ReplaceFileContent(path, "new", error)) << error.reason();
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    if (!root) {
        GTEST_SKIP() << "owner and group of another user's file need root";
    }
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
}

// Input beyond a limit is refused by a regular file's size, before it is
// read, and by a stream once it passes it.
TEST(ReadAll, LimitRefusesLargerInput) {
    TempDir dir;
    WriteBytes(dir.file("f"), std::string(100, 'x'));
    std::string content;
    SystemError error;
    EXPECT_TRUE(ReadWholeFile(dir.file("f"), content, error, 100));
    EXPECT_EQ(content.size(), 100u);
    EXPECT_FALSE(ReadWholeFile(dir.file("f"), content, error, 99));
    EXPECT_EQ(error.code, EFBIG);
    const int zero = FileOpenRead("/dev/zero");
    ASSERT_GE(zero, 0);
    EXPECT_FALSE(ReadAll(zero, content, error, 1 << 20));
    EXPECT_EQ(error.code, EFBIG);
    EXPECT_TRUE(content.empty());
    FileClose(zero);
}

// A step tried again until it succeeds or the time is up: the last answer
// comes back, and a step that succeeds is not called again.
TEST(Retry, TriesUntilDoneOrTheTimeIsUp) {
    using std::chrono::milliseconds;
    struct Case {
        const char* name;
        int failures;  // answers before the first success; -1 never succeeds
        milliseconds keepTrying;
        std::string result;
        int leastCalls;
        int mostCalls;
    } cases[] = {
        {"done at once", 0, milliseconds(1000), "", 1, 1},
        {"done at the third", 2, milliseconds(10000), "", 3, 3},
        {"no time to try again", -1, milliseconds(0), "no focus 1", 1, 1},
        {"gives up", -1, milliseconds(30), "", 2, 1000},
    };
    for (const Case& c : cases) {
        int calls = 0;
        const std::string why = RetryFor(c.keepTrying, milliseconds(1), [&] {
            ++calls;
            return c.failures >= 0 && calls > c.failures ? std::string()
                                                         : "no focus " + std::to_string(calls);
        });
        EXPECT_GE(calls, c.leastCalls) << c.name;
        EXPECT_LE(calls, c.mostCalls) << c.name;
        EXPECT_EQ(why, c.failures < 0 ? "no focus " + std::to_string(calls) : c.result) << c.name;
    }
}

// Pieces of any size come out joined in order, across the pieces' own
// bounds; a piece that would pass the limit is refused whole, and what came
// before stays.
TEST(BytePieces, JoinsInOrderUpToTheLimit) {
    std::string want;
    for (int i = 0; want.size() < (std::size_t{9} << 20); ++i) {
        want += std::string(static_cast<std::size_t>(i * 7919 % 70000),
                            static_cast<char>('a' + i % 26));
    }
    BytePieces pieces(want.size());
    for (std::size_t at = 0, n = 1; at < want.size(); at += n, n = n * 3 + 1) {
        ASSERT_TRUE(pieces.append(std::string_view(want).substr(at, n)));
    }
    EXPECT_EQ(pieces.size(), want.size());
    EXPECT_FALSE(pieces.fits(1));
    EXPECT_FALSE(pieces.append("x"));
    EXPECT_TRUE(pieces.append(""));
    EXPECT_EQ(pieces.join(), want);
    EXPECT_EQ(pieces.size(), 0u);

    BytePieces small(5);
    EXPECT_TRUE(small.append("abc"));
    EXPECT_FALSE(small.append("def"));
    EXPECT_TRUE(small.append("de"));
    EXPECT_EQ(small.join(), "abcde");
}

// The lines found on threads are the lines ForEachLine finds in one pass:
// texts large enough for several parts, whose breaks of every kind (a CR LF
// right where a part may end among them) and empty or long lines fall
// anywhere, with and without a break at the end.
TEST(LineStarts, ThreadsFindTheLinesOfOnePass) {
    const std::string_view breaks[] = {"\r\n", "\n", "\r", "\r\n\r\n", "\n\r", "\r\r\n"};
    std::uint64_t seed = 7;
    auto next = [&seed] {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return seed >> 33;
    };
    std::string text;
    while (text.size() < (std::size_t{19} << 20)) {
        const std::uint64_t v = next();
        text.append(v % 97 == 0 ? 70000 : v % 40, 'x');
        text += breaks[v % std::size(breaks)];
    }
    for (const std::string_view end : {"", "tail", "tail\r", "\r\n"}) {
        const std::string whole = text + std::string(end);
        std::vector<std::size_t> expected;
        std::size_t longest = 0;
        ForEachLine(whole, [&](std::size_t begin, std::size_t stop) {
            expected.push_back(begin);
            longest = std::max(longest, stop - begin);
        });
        for (const int threads : {1, 3, 8}) {
            const LineStarts found(whole, threads);
            std::vector<std::size_t> starts;
            for (std::size_t i = 0; i < found.size(); ++i) {
                starts.push_back(found[i]);
            }
            EXPECT_TRUE(starts == expected) << threads << " threads, end \"" << end << '"';
            EXPECT_EQ(found.longest(), longest);
            // The line of an offset: the last one starting at or before it.
            for (std::size_t k = 0; k < expected.size(); k += 4099) {
                EXPECT_EQ(found.countUpTo(expected[k]), k + 1);
                if (expected[k] > 0) {
                    EXPECT_EQ(found.countUpTo(expected[k] - 1), k);
                }
            }
            EXPECT_EQ(found.countUpTo(whole.size() + 10), expected.size());
        }
    }
    for (const std::string_view small : {"", "\n", "a", "a\r\nb\rc\n"}) {
        std::vector<std::size_t> expected;
        ForEachLine(small, [&](std::size_t begin, std::size_t) { expected.push_back(begin); });
        const LineStarts found(small, 4);
        ASSERT_EQ(found.size(), expected.size());
        for (std::size_t i = 0; i < found.size(); ++i) {
            EXPECT_EQ(found[i], expected[i]);
        }
    }
}

// Pages faulted in ahead keep what stands in them; pages given back past
// what was used read as zeros, and what was used stays.
TEST(HugePages, PopulatedPagesKeepTheirBytesAndReleasedOnesReadZero) {
    const std::size_t size = std::size_t{48} << 20;
    std::unique_ptr<char[]> buffer(new char[size]);
    char* data = buffer.get();
    std::memset(data, 'a', std::size_t{5} << 20);
    PopulatePages(data + 1000, size - 1000, 4);
    EXPECT_EQ(std::count(data, data + (std::size_t{5} << 20), 'a'), std::ptrdiff_t{5} << 20);
    std::memset(data, 'b', size);
    const std::size_t used = (std::size_t{20} << 20) + 123;
    ReleasePagesAfter(data, used, size);
    EXPECT_EQ(std::count(data, data + used, 'b'), static_cast<std::ptrdiff_t>(used));
    // The page holding the last used byte stays whole; the whole ones after
    // it go.
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto base = reinterpret_cast<std::uintptr_t>(data);
    const std::size_t from = ((base + used + page - 1) & ~(page - 1)) - base;
    const std::size_t end = ((base + size) & ~(page - 1)) - base;
    EXPECT_EQ(std::count(data + from, data + end, '\0'), static_cast<std::ptrdiff_t>(end - from));
    EXPECT_EQ(std::count(data + used, data + from, 'b'), static_cast<std::ptrdiff_t>(from - used));
}

}  // namespace
}  // namespace kalupa
