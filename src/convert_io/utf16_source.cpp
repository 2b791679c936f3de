/*
 * Decodes a UTF-16 source into an anonymous temporary file and returns a source over the decoded
 * text. Each round reads a piece, holds back a trailing first half of a surrogate pair, decodes
 * the rest and appends it. The file is then rewound and opened as an ordinary source, whose
 * wrapper owns the descriptor from there on.
 */
#include "convert_io/utf16_source.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/file_handle.h"

namespace kalupa {
namespace {

// The regular file's source with the file itself, closed when it ends.
class OwnedFileSource : public TextSource {
public:
    OwnedFileSource(int fd, std::unique_ptr<TextSource> source)
        : fd_(fd), source_(std::move(source)) {}
    ~OwnedFileSource() override {
        // The inner source goes first, so it never outlives the descriptor it was opened on.
        source_.reset();
        FileClose(fd_);
    }
    std::uint64_t size() const override { return source_->size(); }
    std::size_t readAt(std::uint64_t offset, char* out, std::size_t count) const override {
        return source_->readAt(offset, out, count);
    }

private:
    int fd_;
    std::unique_ptr<TextSource> source_;
};

bool isHighSurrogate(const char* unit, Utf16Order order) {
    // The cast matters where char is signed: 0xD8 would compare as a negative number and never
    // match. High surrogates are D800 to DBFF, so the unit's upper byte alone decides.
    const auto high =
        static_cast<unsigned char>(order == Utf16Order::LittleEndian ? unit[1] : unit[0]);
    return high >= 0xD8 && high <= 0xDB;
}

}  // namespace

std::unique_ptr<TextSource> DecodedUtf16Source(const TextSource& utf16, Utf16Order order,
                                               std::size_t pieceBytes, Utf16Target target) {
    const int fd = AnonymousTemporaryFile();
    if (fd < 0) {
        throw ReadError::OfSystem(errno);
    }
    // Every throw below leaves through this guard, which closes the file until `kept` is set.
    struct CloseOnFailure {
        int fd;
        bool kept = false;
        ~CloseOnFailure() {
            if (!kept) {
                FileClose(fd);
            }
        }
    } guard{fd};
    // Whole units a piece, at least one surrogate pair's worth.
    pieceBytes = std::max<std::size_t>(pieceBytes & ~std::size_t{1}, 4);
    const std::uint64_t size = utf16.size();
    // Two bytes more than a piece, for the unit carried over in front of it.
    std::vector<char> piece(pieceBytes + 2);
    std::size_t carried = 0;  // a high surrogate left over from the piece before
    std::uint64_t offset = 0;
    bool first = true;
    while (offset < size || carried > 0) {
        const std::size_t wanted =
            static_cast<std::size_t>(std::min<std::uint64_t>(pieceBytes, size - offset));
        std::size_t got = carried;
        while (got < carried + wanted) {
            const std::size_t n = utf16.readAt(offset, piece.data() + got, carried + wanted - got);
            // The size was taken once at the start; a source that now ends sooner would keep this
            // loop running forever.
            if (n == 0) {
                throw ReadError::InputChanged();
            }
            got += n;
            offset += n;
        }
        const bool last = offset >= size;
        std::size_t decoded = got;
        carried = 0;
        // A pair's first half waits for its second in the next piece.
        if (!last && got >= 2 && isHighSurrogate(piece.data() + got - 2, order)) {
            // With pieces of 4 bytes, the units 0041 D83D DE00 0042 come as 0041 D83D first: 2
            // bytes are decoded and 2 carried. The next round reads DE00 0042 behind the carried
            // unit and decodes all 6 bytes.
            decoded -= 2;
            carried = 2;
        }
        const std::string_view units(piece.data(), decoded);
        const std::string text = target == Utf16Target::Utf8 ? Utf16ToUtf8(units, order, first)
                                                             : Utf16ToText(units, order, first);
        // As a stream kept in a temporary file: room is left for others.
        if (!TemporaryRoomFor(fd, text.size())) {
            throw ReadError::NoRoom(TemporaryFolder(), true);
        }
        if (!FileWriteAll(fd, text.data(), text.size())) {
            throw ReadError::NotKept(ReadError::OfSystem(errno), true);
        }
        if (carried > 0) {
            // Only now, since `units` still viewed these bytes while they were decoded.
            std::memmove(piece.data(), piece.data() + decoded, carried);
        }
        first = false;
        if (last) {
            break;
        }
    }
    // The writes left the position at the end, and Open reads a file from where it stands.
    if (::lseek(fd, 0, SEEK_SET) != 0) {
        throw ReadError::OfSystem(errno);
    }
    bool tooLarge = false;
    std::unique_ptr<TextSource> source = TextSource::Open(fd, 0, tooLarge);
    guard.kept = true;
    return std::make_unique<OwnedFileSource>(fd, std::move(source));
}

}  // namespace kalupa
