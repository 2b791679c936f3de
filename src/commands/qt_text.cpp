#include "commands/qt_text.h"

#include <array>

#include "platform/cp1250.h"

namespace kalupa {
namespace {

// Byte of each UTF-16 unit below U+2200; everything Windows-1250 holds lies
// there, so one table lookup converts a character.
struct ReverseTable {
    std::array<short, 0x2200> byte{};
    ReverseTable() {
        byte.fill(-1);
        for (int b = 0; b < 256; ++b) {
            byte[cp1250::toUnicode(static_cast<unsigned char>(b))] = static_cast<short>(b);
        }
    }
};

}  // namespace

QString toQString(std::string_view cp1250) {
    QString out(static_cast<qsizetype>(cp1250.size()), Qt::Uninitialized);
    QChar* data = out.data();
    for (std::size_t i = 0; i < cp1250.size(); ++i) {
        // Each byte gives exactly one UTF-16 unit, so the length is known beforehand. The cast to
        // unsigned char keeps bytes from 0x80 up from turning negative where char is signed.
        data[i] =
            QChar(static_cast<char16_t>(cp1250::toUnicode(static_cast<unsigned char>(cp1250[i]))));
    }
    return out;
}

std::string fromQString(const QString& text) {
    static const ReverseTable table;
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    const QChar* data = text.constData();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = data[i].unicode();
        const short byte = unit < table.byte.size() ? table.byte[unit] : short{-1};
        out.push_back(byte >= 0 ? static_cast<char>(byte) : '?');
        if (data[i].isHighSurrogate() && i + 1 < text.size() && data[i + 1].isLowSurrogate()) {
            ++i;  // one character in two units: one "?" for it
        }
    }
    return out;
}

}  // namespace kalupa
