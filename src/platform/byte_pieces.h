#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kalupa {

// Bytes that arrive in pieces of a size nobody announced (a pipe, a selection
// sent in parts), kept up to a limit and joined once at the end. Growing never
// copies what came before, so a transfer refused at the limit never held more
// than the limit, and the join needs only the whole plus one piece.
class BytePieces {
public:
    explicit BytePieces(std::size_t limit) : limit_(limit) {}

    // Appends `bytes`; false, and nothing of them kept, when the total would
    // pass the limit. Throws std::bad_alloc when the memory runs out.
    bool append(std::string_view bytes);

    // Whether `more` bytes would still fit within the limit.
    bool fits(std::size_t more) const { return more <= limit_ - size_; }

    std::size_t size() const { return size_; }
    std::size_t limit() const { return limit_; }

    // All the bytes in the order they came, in one string; the pieces are
    // released as they are copied, and nothing is left here.
    std::string join();

private:
    std::size_t limit_;
    std::size_t size_ = 0;
    std::vector<std::string> pieces_;
};

}  // namespace kalupa
