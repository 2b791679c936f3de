// The floor under any converter in bench/compare.sh: read the input and write
// as many bytes as the markup has, both through one reused 1 MiB buffer,
// without looking at a byte.
//
//   copy_floor INPUT OUTPUT BYTES

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: copy_floor INPUT OUTPUT BYTES\n");
        return 2;
    }
    std::vector<char> buffer(std::size_t{1} << 20, 'x');
    const int in = ::open(argv[1], O_RDONLY);
    const int out = ::open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0) {
        std::fprintf(stderr, "cannot open %s or %s\n", argv[1], argv[2]);
        return 2;
    }
    while (::read(in, buffer.data(), buffer.size()) > 0) {
    }
    unsigned long long left = std::strtoull(argv[3], nullptr, 10);
    while (left > 0) {
        const std::size_t n = left < buffer.size() ? static_cast<std::size_t>(left) : buffer.size();
        if (::write(out, buffer.data(), n) != static_cast<ssize_t>(n)) {
            std::fprintf(stderr, "cannot write %s\n", argv[2]);
            return 2;
        }
        left -= n;
    }
    return ::close(out) == 0 ? 0 : 2;
}
