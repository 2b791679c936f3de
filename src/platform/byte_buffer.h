#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>

namespace kalupa {

// A growable run of bytes that is written through a pointer: room is made
// without filling it (a std::string writes zeros into every byte it grows
// by), and the writer says where its bytes end. For buffers that are filled
// again and again with markup or text, so that their memory is reused.
class ByteBuffer {
public:
    ByteBuffer() = default;
    ByteBuffer(const ByteBuffer&) = delete;
    ByteBuffer& operator=(const ByteBuffer&) = delete;
    ByteBuffer(ByteBuffer&& other) noexcept { swap(other); }
    ByteBuffer& operator=(ByteBuffer&& other) noexcept {
        ByteBuffer gone(std::move(other));
        swap(gone);
        return *this;
    }
    ~ByteBuffer() { std::free(data_); }

    char* data() { return data_; }
    const char* data() const { return data_; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::size_t capacity() const { return capacity_; }
    operator std::string_view() const { return {data_, size_}; }

    void clear() { size_ = 0; }
    // Where the next `count` bytes go; they are the writer's until end() moves.
    char* room(std::size_t count) {
        if (capacity_ - size_ < count) {
            grow(count);
        }
        return data_ + size_;
    }
    // The bytes up to `end`, a pointer into the room last made, are written.
    void setEnd(const char* end) { size_ = static_cast<std::size_t>(end - data_); }
    void resize(std::size_t size) {
        room(size > size_ ? size - size_ : 0);
        size_ = size;
    }
    void append(std::string_view bytes) {
        char* at = room(bytes.size());
        if (!bytes.empty()) {
            std::memcpy(at, bytes.data(), bytes.size());
        }
        size_ += bytes.size();
    }
    void swap(ByteBuffer& other) noexcept {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
    }

private:
    void grow(std::size_t count) {
        std::size_t capacity = capacity_ + capacity_ / 2;
        if (capacity < size_ + count) {
            capacity = size_ + count;
        }
        if (capacity < 256) {
            capacity = 256;
        }
        void* grown = std::realloc(data_, capacity);
        if (grown == nullptr) {
            throw std::bad_alloc();
        }
        data_ = static_cast<char*>(grown);
        capacity_ = capacity;
    }

    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

}  // namespace kalupa
