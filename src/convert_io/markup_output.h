#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace kalupa {

// Where the markup goes: write() takes it in order; failed() stops the run
// early once writing failed. An output that takes bytes at any place (a
// regular file) says where the bytes written so far end, so that the
// rendering threads write their blocks themselves with writeAt (from several
// threads at once); skipTo then puts the next write() after them.
class MarkupOutput {
public:
    virtual ~MarkupOutput() = default;
    virtual void write(std::string_view bytes) = 0;
    virtual bool failed() const = 0;
    virtual std::optional<std::uint64_t> position() { return std::nullopt; }
    virtual void writeAt(std::uint64_t /*offset*/, std::string_view /*bytes*/) {}
    virtual void skipTo(std::uint64_t /*offset*/) {}
};

}  // namespace kalupa
