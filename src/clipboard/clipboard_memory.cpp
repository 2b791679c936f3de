/*
 * Keeps the clipboard's text in a memfd that is mapped once over its whole address room, and gives
 * Qt pointers into that mapping. A writer takes an object from ForNextCopy, asks room for space,
 * writes its bytes there and then calls setSize, after which text and html describe them. The
 * served flag ties the two classes together: MemoryTextData raises it on a request, room clears
 * it, and ForNextCopy reads it to pick the memory that the next text overwrites.
 */
#include "clipboard/clipboard_memory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <QByteArray>
#include <QVariant>
#include <algorithm>
#include <cstdint>

namespace kalupa {
namespace {

// The address room each memory file keeps for its text: three bytes a
// character of the largest markup (1 GiB) and a little more. Only what is
// written takes memory.
constexpr std::size_t kAddressRoom = (std::size_t{3} << 30) + (std::size_t{1} << 20);
constexpr std::size_t kGrowth = std::size_t{1} << 20;

const QString kUtf8Text = QStringLiteral("text/plain;charset=utf-8");
const QString kPlainText = QStringLiteral("text/plain");
const QString kHtml = QStringLiteral("text/html");

}  // namespace

std::shared_ptr<ClipboardMemory> ClipboardMemory::Create() {
    const int fd = ::memfd_create("kalupa-clipboard", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) {
        return nullptr;
    }
    // The file only grows: a mapping of it never meets its end.
    void* base = ::mmap(nullptr, kAddressRoom, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    // The seal is accepted only because the file was created with MFD_ALLOW_SEALING. No object
    // owns the mapping and the descriptor yet, so a failure releases them here.
    if (base == MAP_FAILED || ::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK) != 0) {
        if (base != MAP_FAILED) {
            ::munmap(base, kAddressRoom);
        }
        ::close(fd);
        return nullptr;
    }
    return std::shared_ptr<ClipboardMemory>(new ClipboardMemory(fd, static_cast<char*>(base)));
}

ClipboardMemory::ClipboardMemory(int fd, char* base) : fd_(fd), base_(base) {}

ClipboardMemory::~ClipboardMemory() {
    ::munmap(base_, kAddressRoom);
    ::close(fd_);
}

char* ClipboardMemory::room(std::size_t size) {
    const std::size_t needed = size + 16;
    if (needed > kAddressRoom) {
        return nullptr;
    }
    if (needed > capacity_) {
        // Touching the mapping past the file's end raises SIGBUS, so the file grows before the
        // caller writes. Sizes round up to whole MiB: 1048570 bytes need 1048586 with the 16
        // extra, which makes the file 2097152 bytes long.
        const std::size_t grown =
            std::min(kAddressRoom, (needed + kGrowth - 1) / kGrowth * kGrowth);
        if (::ftruncate(fd_, static_cast<off_t>(grown)) != 0) {
            return nullptr;
        }
        capacity_ = grown;
    }
    served_ = false;
    return base_;
}

void ClipboardMemory::setSize(std::size_t size, std::size_t htmlSize) {
    size_ = size;
    htmlSize_ = htmlSize;
}

std::string_view ClipboardMemory::text() const {
    return {base_, size_};
}

std::string_view ClipboardMemory::html() const {
    return {base_ + size_, htmlSize_};
}

std::shared_ptr<ClipboardMemory> ClipboardMemory::ForNextCopy() {
    static std::shared_ptr<ClipboardMemory> last;
    static std::shared_ptr<ClipboardMemory> before;
    if (last && !last->served()) {
        return last;
    }
    // With both slots empty the first call creates A. Once A is served the next call creates B,
    // and once B is served the one after gets A back, even though A was served earlier.
    std::swap(last, before);
    if (!last) {
        last = Create();
    }
    return last;
}

MemoryTextData::MemoryTextData(std::shared_ptr<const ClipboardMemory> memory)
    : memory_(std::move(memory)) {}

bool MemoryTextData::hasFormat(const QString& mimeType) const {
    return mimeType == kUtf8Text || mimeType == kPlainText ||
           (mimeType == kHtml && !memory_->html().empty());
}

QStringList MemoryTextData::formats() const {
    if (memory_->html().empty()) {
        return {kUtf8Text, kPlainText};
    }
    return {kUtf8Text, kPlainText, kHtml};
}

QVariant MemoryTextData::retrieveData(const QString& mimeType, QMetaType type) const {
    if (!hasFormat(mimeType)) {
        return QMimeData::retrieveData(mimeType, type);
    }
    memory_->markServed();
    const std::string_view text = mimeType == kHtml ? memory_->html() : memory_->text();
    // The array points into the mapping without a copy, which is why the memory was marked as
    // served first.
    return QByteArray::fromRawData(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace kalupa
