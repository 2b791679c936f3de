/*
 * Converts between the program's Windows-1250 bytes and Qt strings. Characters that Windows-1250
 * lacks travel as decimal references: fromQString writes them, toEditableQString turns back just
 * those that fromQString would write again, and toDisplayQString decodes more freely, for showing
 * only. The memo functions add the line breaks, with CR LF in the bytes and a bare LF in the Qt
 * text.
 */
#include "qt_text/qt_text.h"

#include <QRegularExpression>

#include <array>

#include "platform/cp1250.h"
#include "platform/huge_pages.h"
#include "platform/text_encoding.h"

namespace kalupa {
// Each byte becomes exactly one UTF-16 unit, so the string is sized once and filled by index.
QString toQString(std::string_view cp1250) {
    QString out(static_cast<qsizetype>(cp1250.size()), Qt::Uninitialized);
    QChar* data = out.data();
    for (std::size_t i = 0; i < cp1250.size(); ++i) {
        data[i] =
            QChar(static_cast<char16_t>(cp1250::toUnicode(static_cast<unsigned char>(cp1250[i]))));
    }
    return out;
}

std::string fromQString(const QString& text, Unmapped unmapped) {
    const std::array<short, cp1250::kTableSize>& bytes = cp1250::byteTable();
    const QChar* data = text.constData();
    const auto size = static_cast<std::size_t>(text.size());
    // One byte a unit but where references come.
    TextBuilder out(size);
    for (std::size_t i = 0; i < size; ++i) {
        const char16_t unit = data[i].unicode();
        const short byte = unit < cp1250::kTableSize ? bytes[unit] : short{-1};
        if (byte >= 0) {
            out.put(static_cast<char>(byte));
            continue;
        }
        char32_t codePoint = unit;
        // A valid pair is taken as one character, so D83D DE00 gives the single reference
        // "&#128512;" or a single "?". A surrogate without its partner becomes U+FFFD.
        if (QChar::isHighSurrogate(unit) && i + 1 < size && data[i + 1].isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(unit, data[++i].unicode());
        } else if (QChar::isSurrogate(unit)) {
            codePoint = 0xFFFD;
        }
        if (unmapped == Unmapped::Reference) {
            // `i` already stands on the low half of a pair here, so the units still to come are
            // counted correctly for the builder's room.
            out.putReference(codePoint, size - i - 1);
        } else {
            out.put('?');
        }
    }
    return std::move(out).take();
}

QByteArray toUtf8Bytes(std::string_view cp1250) {
    const std::size_t size = cp1250::utf8Size(cp1250);
    QByteArray out(static_cast<qsizetype>(size + cp1250::kUtf8Padding), Qt::Uninitialized);
    AdviseHugePages(out.data(), size + cp1250::kUtf8Padding);
    // The buffer is kUtf8Padding bytes longer than the text for this call; the truncation below
    // cuts them off again.
    cp1250::writeUtf8(cp1250, out.data());
    out.truncate(static_cast<qsizetype>(size));
    return out;
}

QString toDisplayQString(std::string_view cp1250) {
    QString out = toQString(cp1250);
    // "&#N;" or "&#xH;" of a character beyond Windows-1250; anything else
    // that looks like one stays as it is.
    static const QRegularExpression reference(
        QStringLiteral("&#(?:([0-9]{1,7})|[xX]([0-9A-Fa-f]{1,6}));"));
    QString shown;
    qsizetype last = 0;
    QRegularExpressionMatchIterator it = reference.globalMatch(out);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        bool ok = false;
        const uint code = match.capturedLength(1) > 0 ? match.captured(1).toUInt(&ok, 10)
                                                      : match.captured(2).toUInt(&ok, 16);
        // Zero, surrogates and codes above U+10FFFF are not characters. Skipping them leaves
        // `last` alone, so their text is copied unchanged with the next piece.
        if (!ok || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) || code == 0) {
            continue;
        }
        shown += QStringView(out).mid(last, match.capturedStart() - last);
        const char32_t character = code;
        shown += QString::fromUcs4(&character, 1);
        last = match.capturedEnd();
    }
    // A replaced match ends past 0, so 0 means that nothing was replaced.
    if (last == 0) {
        return out;
    }
    shown += QStringView(out).mid(last);
    return shown;
}

QString toEditableQString(std::string_view cp1250) {
    const std::array<short, cp1250::kTableSize>& bytes = cp1250::byteTable();
    QString out;
    std::size_t done = 0;  // bytes before this are in `out`
    std::size_t at = cp1250.find("&#");
    if (at == std::string_view::npos) {
        return toQString(cp1250);
    }
    out.reserve(static_cast<qsizetype>(cp1250.size()));
    while (at != std::string_view::npos) {
        std::size_t end = at + 2;
        char32_t code = 0;
        // The bound allows at most eight digits, so `code` cannot overflow; the largest valid
        // code, 1114111, has seven.
        while (end < cp1250.size() && end - at < 10 && cp1250[end] >= '0' && cp1250[end] <= '9') {
            code = code * 10 + static_cast<char32_t>(cp1250[end] - '0');
            ++end;
        }
        // Only the exact form fromQString produces is decoded, so that editing and saving gives
        // back the same bytes. "&#8594;" becomes an arrow, while "&#08594;" (leading zero) and
        // "&#60;" (Windows-1250 has "<") stay as typed. The size test must come before
        // bytes[code], which it keeps in range.
        const bool canonical = end > at + 2 && cp1250[at + 2] != '0' && end < cp1250.size() &&
                               cp1250[end] == ';' && code <= 0x10FFFF &&
                               !(code >= 0xD800 && code <= 0xDFFF) &&
                               (code >= cp1250::kTableSize || bytes[code] < 0);
        if (canonical) {
            out += toQString(cp1250.substr(done, at - done));
            out += QString::fromUcs4(&code, 1);
            done = end + 1;
        }
        // After a rejected "&#" the search moves on by one byte only, so that in "&#&#8594;" the
        // second reference is still found.
        at = cp1250.find("&#", canonical ? end + 1 : at + 1);
    }
    out += toQString(cp1250.substr(done));
    return out;
}

// Expects bare LFs: a CR already in the input is kept, so CR LF would come out as CR CR LF.
std::string WithCrLf(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 16);
    for (const char c : bytes) {
        if (c == '\n') {
            out += "\r\n";
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::string MemoBytes(const QString& plainText) {
    return WithCrLf(fromQString(plainText));
}

void ToMemoLineBreaks(std::string& bytes) {
    const std::size_t firstCr = bytes.find('\r');
    if (firstCr == std::string::npos) {
        return;
    }
    // Rewrites in place: `out` never passes `i`, because each break shrinks or keeps its length.
    // "a\r\nb" becomes "a\nb", and the resize drops the leftover byte.
    std::size_t out = firstCr;
    for (std::size_t i = firstCr; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r') {
            bytes[out++] = '\n';
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n') {
                ++i;
            }
        } else {
            bytes[out++] = c;
        }
    }
    bytes.resize(out);
}

// Replaces only the document's own separators, one unit for one, so no-break spaces survive;
// QTextDocument::toPlainText would turn them into plain spaces.
QString PlainTextWithNbsp(QString rawText) {
    for (QChar& c : rawText) {
        switch (c.unicode()) {
            case QChar::ParagraphSeparator:
            case QChar::LineSeparator:
            case 0xFDD0:  // the beginning and end of a frame
            case 0xFDD1:
                c = QLatin1Char('\n');
                break;
            default:
                break;
        }
    }
    return rawText;
}

// The way back from MemoBytes, working on a copy because the line breaks are changed in place.
QString MemoText(std::string_view bytes) {
    std::string lf(bytes);
    ToMemoLineBreaks(lf);
    return toEditableQString(lf);
}

}  // namespace kalupa
