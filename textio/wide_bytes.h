// Blocks of WIDE bytes handled as one value: the few operations that the
// bulk path's loops need, and the only place that names a processor's
// instructions. SSE2, which every x86-64 processor has, when the compiler
// targets it; elsewhere (the 32-bit Windows build among others) a plain
// array of bytes, on which the loops still give the same results, and
// WIDE_VECTORS tells the converter to take its table-driven blocks instead.
//
// A mask is a block whose lanes are all ones (true) or all zeros.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

enum { WIDE = 16 };

#if defined(__SSE2__)

constexpr bool WIDE_VECTORS = true;

struct wide {
    __m128i v;
};

inline wide wide_load(const unsigned char *p) { return {_mm_loadu_si128((const __m128i *)p)}; }
inline void wide_store(unsigned char *p, wide a) { _mm_storeu_si128((__m128i *)p, a.v); }
inline wide wide_splat(unsigned char c) { return {_mm_set1_epi8((char)c)}; }
inline wide wide_and(wide a, wide b) { return {_mm_and_si128(a.v, b.v)}; }
inline wide wide_or(wide a, wide b) { return {_mm_or_si128(a.v, b.v)}; }
inline wide wide_and_not(wide a, wide b) { return {_mm_andnot_si128(b.v, a.v)}; }
inline wide wide_add(wide a, wide b) { return {_mm_add_epi8(a.v, b.v)}; }
inline wide wide_sub(wide a, wide b) { return {_mm_sub_epi8(a.v, b.v)}; }
inline wide wide_eq(wide a, unsigned char c) { return {_mm_cmpeq_epi8(a.v, _mm_set1_epi8((char)c))}; }

// lo <= a <= hi, unsigned, for hi - lo < 255: moved so that lo lands on
// -128, one signed comparison decides.
inline wide wide_in_range(wide a, unsigned char lo, unsigned char hi)
{
    __m128i t = _mm_add_epi8(a.v, _mm_set1_epi8((char)(0x80 - lo)));
    return {_mm_cmplt_epi8(t, _mm_set1_epi8((char)(0x80 + hi - lo + 1)))};
}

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
    __m128i before = _mm_cmplt_epi8(lane, _mm_set1_epi8((char)k));
    return {_mm_or_si128(_mm_and_si128(before, a.v), _mm_andnot_si128(before, _mm_srli_si128(a.v, 1)))};
}

#else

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
