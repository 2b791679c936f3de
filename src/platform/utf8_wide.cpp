#include "platform/utf8_wide.h"

#include <cstdint>

#include "platform/cp1250.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace kalupa::cp1250 {

#if defined(__x86_64__)
namespace {

// For the bytes 0x80-0xFF, by their low seven bits: the two bytes of their
// UTF-8 form, or 0xFF in `three` where the form has three; and the order
// that interleaves two vectors byte by byte.
struct WideTables {
    alignas(64) unsigned char lead[128];
    alignas(64) unsigned char trail[128];
    alignas(64) unsigned char three[128];
    alignas(64) unsigned char interleave[64];
};

const WideTables& wideTables() {
    static const WideTables tables = [] {
        WideTables t{};
        for (int i = 0; i < 128; ++i) {
            const char32_t cp = toUnicode(static_cast<unsigned char>(0x80 + i));
            if (cp >= 0x800) {
                t.three[i] = 0xFF;
            } else {
                t.lead[i] = static_cast<unsigned char>(0xC0 | (cp >> 6));
                t.trail[i] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
            }
        }
        for (int j = 0; j < 64; ++j) {
            t.interleave[j] = static_cast<unsigned char>(j % 2 == 0 ? j / 2 : 64 + j / 2);
        }
        return t;
    }();
    return tables;
}

bool wideAvailable() {
    static const bool available =
        __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi") &&
        __builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("bmi2") &&
        __builtin_cpu_supports("popcnt");
    return available;
}

// Each piece of 32 bytes: copied when all ASCII; else each byte's one or two
// form bytes are looked up side by side, interleaved into 64 and the unused
// second bytes squeezed out. A piece with a form of three bytes (typographic
// quotes, dashes, the euro) is written a byte at a time.
__attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2,bmi2,popcnt"))) char*
writeWide(std::string_view text, char* out) {
    const WideTables& t = wideTables();
    const __m512i leadLo = _mm512_load_si512(t.lead);
    const __m512i leadHi = _mm512_load_si512(t.lead + 64);
    const __m512i trailLo = _mm512_load_si512(t.trail);
    const __m512i trailHi = _mm512_load_si512(t.trail + 64);
    const __m512i threeLo = _mm512_load_si512(t.three);
    const __m512i threeHi = _mm512_load_si512(t.three + 64);
    const __m512i interleave = _mm512_load_si512(t.interleave);
    const char* in = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const std::size_t count = left < 32 ? left : 32;
        const __mmask64 valid = (__mmask64{1} << count) - 1;
        const __m512i bytes = _mm512_maskz_loadu_epi8(valid, in);
        const __mmask64 high = _mm512_movepi8_mask(bytes) & valid;
        if (high == 0) {
            _mm512_storeu_si512(out, bytes);
            out += count;
        } else if ((_mm512_test_epi8_mask(_mm512_permutex2var_epi8(threeLo, bytes, threeHi),
                                          _mm512_set1_epi8(-1)) &
                    high) != 0) {
            out = putUtf8(in, count, out);
        } else {
            const __m512i lead = _mm512_permutex2var_epi8(leadLo, bytes, leadHi);
            const __m512i trail = _mm512_permutex2var_epi8(trailLo, bytes, trailHi);
            const __m512i first = _mm512_mask_blend_epi8(high, bytes, lead);
            const __m512i pairs = _mm512_permutex2var_epi8(first, interleave, trail);
            const std::uint64_t keep =
                _pdep_u64(valid, 0x5555555555555555ULL) | _pdep_u64(high, 0xAAAAAAAAAAAAAAAAULL);
            _mm512_storeu_si512(out, _mm512_maskz_compress_epi8(keep, pairs));
            out += _mm_popcnt_u64(keep);
        }
        in += count;
        left -= count;
    }
    return out;
}

}  // namespace

char* writeUtf8Fast(std::string_view text, char* out) {
    if (wideAvailable()) {
        return writeWide(text, out);
    }
    writeUtf8(text, out);
    return out + utf8Size(text);
}

#else

char* writeUtf8Fast(std::string_view text, char* out) {
    writeUtf8(text, out);
    return out + utf8Size(text);
}

#endif

}  // namespace kalupa::cp1250
