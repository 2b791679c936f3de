#pragma once

#include <QByteArray>
#include <QString>
#include <string>
#include <string_view>

// The boundary between the program's Windows-1250 texts and Qt's Unicode.
namespace kalupa {

// Every byte 0x01-0xFF converts and converts back unchanged.
QString toQString(std::string_view cp1250);

// The UTF-8 form of a Windows-1250 text, written straight into the array
// (huge pages for a large one): no Unicode copy twice its size on the way.
QByteArray toUtf8Bytes(std::string_view cp1250);

// A message for the user: as toQString, with the numeric character references
// that stand for characters beyond Windows-1250 (in a file name, say) shown
// as those characters.
QString toDisplayQString(std::string_view cp1250);

// A text as a control shows it for editing: as toQString, with each
// reference fromQString writes for a character beyond Windows-1250
// ("&#8594;": decimal, no leading zero) shown as that character. Any other
// reference stays as written, so fromQString gives back the very bytes.
QString toEditableQString(std::string_view cp1250);

// What becomes of a character that Windows-1250 lacks.
enum class Unmapped {
    Reference,     // its HTML numeric character reference, "&#8594;" for U+2192
    QuestionMark,  // "?", for texts that are no markup (numbers)
};

// A character Windows-1250 has becomes its byte; any other one character
// (a surrogate pair included) becomes one reference or one "?". A lone
// surrogate is no character and counts as U+FFFD.
std::string fromQString(const QString& text, Unmapped unmapped = Unmapped::Reference);

// The text of a multi-line control as the program keeps it: Windows-1250 with
// CR LF line breaks, and back. The control keeps one line break per line; the
// conversion cuts lines at CR LF, lone CR and lone LF alike; the control
// shows the characters beyond Windows-1250 as toEditableQString does.
std::string MemoBytes(const QString& plainText);
QString MemoText(std::string_view bytes);
// The line breaks of `bytes` as a multi-line control keeps them: each CR LF,
// lone CR and lone LF becomes one LF, in place.
void ToMemoLineBreaks(std::string& bytes);
// LF line breaks as CR LF.
std::string WithCrLf(std::string_view bytes);

// A text document's text as QTextDocument::toRawText() gives it, with its
// paragraph and line separators (and frame marks) as LF: what toPlainText()
// gives, but with each no-break space kept instead of made a blank.
QString PlainTextWithNbsp(QString rawText);

}  // namespace kalupa
