// Blocks of WIDE bytes handled as one value: the few operations that the
// bulk path's loops need, and the only place that names a processor's
// instructions. Each file that includes it gets the instruction set it is
// compiled for:
//
//   AVX2      32 bytes; on x86-64 Linux, the bulk path's files are compiled
//             a second time for it, and taken when the processor has it
//   SSE2      16 bytes; every x86-64 processor has it
//   neither   a plain array of 16 bytes, on which the loops give the same
//             results; WIDE_VECTORS tells the converter to take its
//             table-driven blocks instead (the 32-bit Windows build)
//
// Everything here is local to the file that includes it, since the same
// names mean other instructions in another file; the functions built on
// them that other files call live in the namespace WIDE_SET names.
//
// A mask is a block whose lanes are all ones (true) or all zeros.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__AVX2__)
#include <immintrin.h>
#define WIDE_SET wide_avx2
#elif defined(__SSE2__)
#include <emmintrin.h>
#define WIDE_SET wide_sse2
#else
#define WIDE_SET wide_plain
#endif

// Whether an AVX2 build of the bulk path's files is linked in (the build
// compiles it on the same condition), and whether it is to be used: the
// processor has AVX2 and the tests have not asked for the baseline set.
inline bool wide_avx2_declined = false;
#if defined(__x86_64__) && defined(__linux__) && (defined(__GNUC__) || defined(__clang__))
constexpr bool WIDE_AVX2_BUILT = true;
// Asked each time rather than kept in a static: the guard of a static
// would bring in the C++ runtime library, its memory and an allocation.
inline bool wide_avx2_usable()
{
    return __builtin_cpu_supports("avx2") && !wide_avx2_declined;
}
#else
constexpr bool WIDE_AVX2_BUILT = false;
inline bool wide_avx2_usable() { return false; }
#endif

// The widest block of any set, for room that every set's stores need.
enum { WIDE_MOST = 32 };

// Every block of one repeated byte, read from memory where it is used. A
// compiler that knows the values builds each block afresh in registers
// (three instructions, again in every loop where registers run short),
// where a load from memory folds into the instruction that uses it. So the
// table is not const, and it is shared by the files of one instruction set,
// so that the compiler cannot see that none of them writes to it.
namespace WIDE_SET {

struct splat_table {
    alignas(32) unsigned char b[256][WIDE_MOST];
};

constexpr splat_table make_splats()
{
    splat_table t = {};
    for (int c = 0; c < 256; c++)
        for (int k = 0; k < WIDE_MOST; k++)
            t.b[c][k] = (unsigned char)c;
    return t;
}

inline splat_table splats = make_splats();

}  // namespace WIDE_SET

namespace {

#if defined(__AVX2__)

enum { WIDE = 32 };
constexpr bool WIDE_VECTORS = true;

struct wide {
    __m256i v;
};


inline wide wide_load(const unsigned char *p) { return {_mm256_loadu_si256((const __m256i *)p)}; }
inline void wide_store(unsigned char *p, wide a) { _mm256_storeu_si256((__m256i *)p, a.v); }
inline wide wide_splat(unsigned char c) { return wide_load(WIDE_SET::splats.b[c]); }
inline wide wide_and(wide a, wide b) { return {_mm256_and_si256(a.v, b.v)}; }
inline wide wide_or(wide a, wide b) { return {_mm256_or_si256(a.v, b.v)}; }
inline wide wide_xor(wide a, wide b) { return {_mm256_xor_si256(a.v, b.v)}; }
inline wide wide_and_not(wide a, wide b) { return {_mm256_andnot_si256(b.v, a.v)}; }
inline wide wide_add(wide a, wide b) { return {_mm256_add_epi8(a.v, b.v)}; }
inline wide wide_sub(wide a, wide b) { return {_mm256_sub_epi8(a.v, b.v)}; }
inline wide wide_eq(wide a, unsigned char c) { return {_mm256_cmpeq_epi8(a.v, wide_splat(c).v)}; }
inline wide wide_in_range(wide a, unsigned char lo, unsigned char hi)
{
    __m256i t = _mm256_add_epi8(a.v, wide_splat((unsigned char)(0x80 - lo)).v);
    return {_mm256_cmpgt_epi8(wide_splat((unsigned char)(0x80 + hi - lo + 1)).v, t)};
}
inline wide wide_high(wide a) { return {_mm256_cmpgt_epi8(_mm256_setzero_si256(), a.v)}; }
inline wide wide_select(wide mask, wide a, wide b) { return {_mm256_blendv_epi8(b.v, a.v, mask.v)}; }
inline std::uint32_t wide_bits(wide a) { return (std::uint32_t)_mm256_movemask_epi8(a.v); }
inline wide wide_pair_down(wide a) { return {_mm256_srli_epi16(a.v, 8)}; }
inline wide wide_pair_up(wide a) { return {_mm256_slli_epi16(a.v, 8)}; }
inline wide wide_drop_lane(wide a, unsigned k)
{
    const __m256i lane = _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
                                          17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31);
    __m256i before = _mm256_cmpgt_epi8(wide_splat((unsigned char)k).v, lane);
    __m256i high = _mm256_permute2x128_si256(a.v, a.v, 0x81);
    return {_mm256_blendv_epi8(_mm256_alignr_epi8(high, a.v, 1), a.v, before)};
}

#elif defined(__SSE2__)

enum { WIDE = 16 };
constexpr bool WIDE_VECTORS = true;

struct wide {
    __m128i v;
};


inline wide wide_load(const unsigned char *p) { return {_mm_loadu_si128((const __m128i *)p)}; }
inline void wide_store(unsigned char *p, wide a) { _mm_storeu_si128((__m128i *)p, a.v); }
inline wide wide_splat(unsigned char c) { return wide_load(WIDE_SET::splats.b[c]); }
inline wide wide_and(wide a, wide b) { return {_mm_and_si128(a.v, b.v)}; }
inline wide wide_or(wide a, wide b) { return {_mm_or_si128(a.v, b.v)}; }
inline wide wide_xor(wide a, wide b) { return {_mm_xor_si128(a.v, b.v)}; }
inline wide wide_and_not(wide a, wide b) { return {_mm_andnot_si128(b.v, a.v)}; }
inline wide wide_add(wide a, wide b) { return {_mm_add_epi8(a.v, b.v)}; }
inline wide wide_sub(wide a, wide b) { return {_mm_sub_epi8(a.v, b.v)}; }
inline wide wide_eq(wide a, unsigned char c) { return {_mm_cmpeq_epi8(a.v, wide_splat(c).v)}; }

// lo <= a <= hi, unsigned, for hi - lo < 255: moved so that lo lands on
// -128, one signed comparison decides.
inline wide wide_in_range(wide a, unsigned char lo, unsigned char hi)
{
    __m128i t = _mm_add_epi8(a.v, wide_splat((unsigned char)(0x80 - lo)).v);
    return {_mm_cmplt_epi8(t, wide_splat((unsigned char)(0x80 + hi - lo + 1)).v)};
}

// Lanes of 0x80 and above.
inline wide wide_high(wide a) { return {_mm_cmplt_epi8(a.v, _mm_setzero_si128())}; }

inline wide wide_select(wide mask, wide a, wide b)
{
    return {_mm_or_si128(_mm_and_si128(mask.v, a.v), _mm_andnot_si128(mask.v, b.v))};
}

// Bit k is lane k's top bit.
inline std::uint32_t wide_bits(wide a) { return (std::uint32_t)_mm_movemask_epi8(a.v); }

// Within each pair of lanes: the second byte moves to the first and the
// second becomes 0 (down), or the first moves to the second and the first
// becomes 0 (up).
inline wide wide_pair_down(wide a) { return {_mm_srli_epi16(a.v, 8)}; }
inline wide wide_pair_up(wide a) { return {_mm_slli_epi16(a.v, 8)}; }

// Lane k taken out: the lanes after it move down one, the last is 0.
inline wide wide_drop_lane(wide a, unsigned k)
{
    const __m128i lane = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    __m128i before = _mm_cmplt_epi8(lane, wide_splat((unsigned char)k).v);
    return {_mm_or_si128(_mm_and_si128(before, a.v), _mm_andnot_si128(before, _mm_srli_si128(a.v, 1)))};
}

#else

enum { WIDE = 16 };
constexpr bool WIDE_VECTORS = false;

struct wide {
    unsigned char b[WIDE];
};

template <typename F>
inline wide wide_each(F f)
{
    wide r;
    for (int k = 0; k < WIDE; k++)
        r.b[k] = (unsigned char)f(k);
    return r;
}

inline wide wide_load(const unsigned char *p) { return wide_each([&](int k) { return p[k]; }); }
inline void wide_store(unsigned char *p, wide a)
{
    for (int k = 0; k < WIDE; k++)
        p[k] = a.b[k];
}
inline wide wide_splat(unsigned char c) { return wide_each([&](int) { return c; }); }
inline wide wide_and(wide a, wide b) { return wide_each([&](int k) { return a.b[k] & b.b[k]; }); }
inline wide wide_or(wide a, wide b) { return wide_each([&](int k) { return a.b[k] | b.b[k]; }); }
inline wide wide_xor(wide a, wide b) { return wide_each([&](int k) { return a.b[k] ^ b.b[k]; }); }
inline wide wide_and_not(wide a, wide b) { return wide_each([&](int k) { return a.b[k] & ~b.b[k]; }); }
inline wide wide_add(wide a, wide b) { return wide_each([&](int k) { return a.b[k] + b.b[k]; }); }
inline wide wide_sub(wide a, wide b) { return wide_each([&](int k) { return a.b[k] - b.b[k]; }); }
inline wide wide_eq(wide a, unsigned char c)
{
    return wide_each([&](int k) { return a.b[k] == c ? 0xFF : 0; });
}
inline wide wide_in_range(wide a, unsigned char lo, unsigned char hi)
{
    return wide_each([&](int k) { return a.b[k] >= lo && a.b[k] <= hi ? 0xFF : 0; });
}
inline wide wide_high(wide a) { return wide_each([&](int k) { return a.b[k] >= 0x80 ? 0xFF : 0; }); }
inline wide wide_select(wide mask, wide a, wide b)
{
    return wide_each([&](int k) { return mask.b[k] ? a.b[k] : b.b[k]; });
}
inline std::uint32_t wide_bits(wide a)
{
    std::uint32_t m = 0;
    for (int k = 0; k < WIDE; k++)
        m |= (std::uint32_t)(a.b[k] >> 7) << k;
    return m;
}
inline wide wide_pair_down(wide a) { return wide_each([&](int k) { return k % 2 ? 0 : a.b[k + 1]; }); }
inline wide wide_pair_up(wide a) { return wide_each([&](int k) { return k % 2 ? a.b[k - 1] : 0; }); }
inline wide wide_drop_lane(wide a, unsigned k)
{
    return wide_each([&](int i) { return (unsigned)i < k ? a.b[i] : i + 1 < WIDE ? a.b[i + 1] : 0; });
}

#endif

// The lowest set bit's place; m is not 0.
inline unsigned wide_first(std::uint32_t m) { return (unsigned)__builtin_ctz(m); }

// One bit for each lane of a block.
constexpr std::uint32_t WIDE_LANES = WIDE == 32 ? 0xFFFFFFFFu : (1u << WIDE) - 1;

}  // namespace
