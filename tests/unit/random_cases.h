#pragma once

// The dice of the randomised tests: a seeded engine, so that a failing round
// comes back with the same seed.

#include <cstddef>
#include <random>

namespace kalupa::test {

class Random {
public:
    explicit Random(unsigned seed) : engine_(seed) {}
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(engine_); }
    bool chance(int percent) { return below(100) < percent; }
    template <typename T, std::size_t N>
    const T& pick(const T (&items)[N]) {
        return items[below(static_cast<int>(N))];
    }

private:
    std::mt19937 engine_;
};

}  // namespace kalupa::test
