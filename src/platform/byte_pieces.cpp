#include "platform/byte_pieces.h"

#include <algorithm>
#include <utility>

namespace kalupa {

namespace {

// Large enough that the pieces' list stays short, small enough that the join
// costs little beyond the whole.
constexpr std::size_t kPieceBytes = std::size_t{4} << 20;

}  // namespace

bool BytePieces::append(std::string_view bytes) {
    if (!fits(bytes.size())) {
        return false;
    }
    while (!bytes.empty()) {
        if (pieces_.empty() || pieces_.back().size() == kPieceBytes) {
            // The first piece grows as bytes come, so that a small text costs
            // no more than itself; the later ones are made whole at once.
            pieces_.emplace_back();
            if (pieces_.size() > 1) {
                pieces_.back().reserve(kPieceBytes);
            }
        }
        std::string& piece = pieces_.back();
        const std::size_t n = std::min(bytes.size(), kPieceBytes - piece.size());
        piece.append(bytes.data(), n);
        bytes.remove_prefix(n);
        size_ += n;
    }
    return true;
}

std::string BytePieces::join() {
    std::string whole;
    if (pieces_.size() == 1) {
        whole = std::move(pieces_.front());
    } else {
        whole.reserve(size_);
        for (std::string& piece : pieces_) {
            whole += piece;
            std::string().swap(piece);
        }
    }
    pieces_.clear();
    size_ = 0;
    return whole;
}

}  // namespace kalupa
