// Blocks of WIDE bytes handled as one value: the few operations that the
// bulk path's loops need, and the only place that names a processor's
// instructions. Each file that includes it gets the instruction set it is
// compiled for:
//
//   AVX2      32 bytes; on x86-64 Linux, the bulk path's files are compiled
//             a second time for it, and taken when the processor has it
//   SSE2      16 bytes; every x86-64 processor has it
//   NEON      16 bytes; every 64-bit ARM processor has it (little-endian)
//   neither   a plain array of 16 bytes, on which the loops give the same
//             results; WIDE_VECTORS tells the converter to take its
//             table-driven blocks instead (32-bit x86 and ARM, s390x)
//
// Everything here is local to the file that includes it, since the same
// names mean other instructions in another file; the functions built on
// them that other files call live in the namespace WIDE_SET names.
//
// A mask is a block whose lanes are all ones (true) or all zeros. A
// wide_mask holds WIDE_LANE_BITS bits for each lane of a mask, lane 0 the
// lowest, of which only the highest may be set: the callers take it apart
// with wide_first and m & (m - 1), and pick lanes with WIDE_LANES and
// WIDE_EVEN_LANES.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__AVX2__)
#include <immintrin.h>
#define WIDE_SET wide_avx2
#elif defined(__SSE2__)
#include <emmintrin.h>
#define WIDE_SET wide_sse2
#elif defined(__aarch64__) && defined(__ARM_NEON) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#include <arm_neon.h>
#define WIDE_SET wide_neon
#define WIDE_NEON 1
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
typedef std::uint32_t wide_mask;
enum { WIDE_LANE_BITS = 1 };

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
inline wide_mask wide_bits(wide a) { return (wide_mask)_mm256_movemask_epi8(a.v); }
inline bool wide_any_high(wide a) { return _mm256_movemask_epi8(a.v) != 0; }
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
typedef std::uint32_t wide_mask;
enum { WIDE_LANE_BITS = 1 };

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

// Bit k is lane k of the mask a.
inline wide_mask wide_bits(wide a) { return (wide_mask)_mm_movemask_epi8(a.v); }

// Whether any lane is 0x80 or above.
inline bool wide_any_high(wide a) { return _mm_movemask_epi8(a.v) != 0; }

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

#elif defined(WIDE_NEON)

// The same operations in NEON. Constants are built in registers: MOVI takes
// any byte as an immediate, so there is no table to load them from. Where a
// form costs more than its SSE2 counterpart, it says so.

enum { WIDE = 16 };
constexpr bool WIDE_VECTORS = true;
typedef std::uint64_t wide_mask;
enum { WIDE_LANE_BITS = 4 };

struct wide {
    uint8x16_t v;
};

inline wide wide_load(const unsigned char *p) { return {vld1q_u8(p)}; }
inline void wide_store(unsigned char *p, wide a) { vst1q_u8(p, a.v); }
inline wide wide_splat(unsigned char c) { return {vdupq_n_u8(c)}; }
inline wide wide_and(wide a, wide b) { return {vandq_u8(a.v, b.v)}; }
inline wide wide_or(wide a, wide b) { return {vorrq_u8(a.v, b.v)}; }
inline wide wide_xor(wide a, wide b) { return {veorq_u8(a.v, b.v)}; }
inline wide wide_and_not(wide a, wide b) { return {vbicq_u8(a.v, b.v)}; }
inline wide wide_add(wide a, wide b) { return {vaddq_u8(a.v, b.v)}; }
inline wide wide_sub(wide a, wide b) { return {vsubq_u8(a.v, b.v)}; }
inline wide wide_eq(wide a, unsigned char c) { return {vceqq_u8(a.v, vdupq_n_u8(c))}; }

// NEON compares unsigned bytes: a - lo <= hi - lo.
inline wide wide_in_range(wide a, unsigned char lo, unsigned char hi)
{
    return {vcleq_u8(vsubq_u8(a.v, vdupq_n_u8(lo)), vdupq_n_u8((unsigned char)(hi - lo)))};
}

inline wide wide_high(wide a) { return {vcltzq_s8(vreinterpretq_s8_u8(a.v))}; }
inline wide wide_select(wide mask, wide a, wide b) { return {vbslq_u8(mask.v, a.v, b.v)}; }

// NEON has no movemask. Each pair of lanes shifted right by 4 and narrowed
// to a byte keeps the top half of the first lane and the bottom half of
// the second: for a mask, four bits a lane, of which bit 3 is kept. Three
// instructions (SHRN, FMOV, AND) where SSE2 takes one.
inline wide_mask wide_bits(wide a)
{
    uint8x8_t halves = vshrn_n_u16(vreinterpretq_u16_u8(a.v), 4);
    return vget_lane_u64(vreinterpret_u64_u8(halves), 0) & 0x8888888888888888u;
}

// The largest lane, across the block (UMAXV and a move to a register, where
// SSE2 tests the movemask).
inline bool wide_any_high(wide a) { return vmaxvq_u8(a.v) >= 0x80; }

inline wide wide_pair_down(wide a) { return {vreinterpretq_u8_u16(vshrq_n_u16(vreinterpretq_u16_u8(a.v), 8))}; }
inline wide wide_pair_up(wide a) { return {vreinterpretq_u8_u16(vshlq_n_u16(vreinterpretq_u16_u8(a.v), 8))}; }

inline wide wide_drop_lane(wide a, unsigned k)
{
    static const unsigned char lanes[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    uint8x16_t before = vcltq_u8(vld1q_u8(lanes), vdupq_n_u8((unsigned char)k));
    return {vbslq_u8(before, a.v, vextq_u8(a.v, vdupq_n_u8(0), 1))};
}

#else

enum { WIDE = 16 };
constexpr bool WIDE_VECTORS = false;
typedef std::uint32_t wide_mask;
enum { WIDE_LANE_BITS = 1 };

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
inline wide_mask wide_bits(wide a)
{
    wide_mask m = 0;
    for (int k = 0; k < WIDE; k++)
        m |= (wide_mask)(a.b[k] >> 7) << k;
    return m;
}
inline bool wide_any_high(wide a) { return wide_bits(a) != 0; }
inline wide wide_pair_down(wide a) { return wide_each([&](int k) { return k % 2 ? 0 : a.b[k + 1]; }); }
inline wide wide_pair_up(wide a) { return wide_each([&](int k) { return k % 2 ? a.b[k - 1] : 0; }); }
inline wide wide_drop_lane(wide a, unsigned k)
{
    return wide_each([&](int i) { return (unsigned)i < k ? a.b[i] : i + 1 < WIDE ? a.b[i + 1] : 0; });
}

#endif

// The lowest set lane of a wide_mask; m is not 0.
inline unsigned wide_first(wide_mask m)
{
    if constexpr (sizeof(wide_mask) > sizeof(unsigned))
        return (unsigned)__builtin_ctzll(m) / WIDE_LANE_BITS;
    else
        return (unsigned)__builtin_ctz(m) / WIDE_LANE_BITS;
}

// The bit of every lane, or of every second lane from lane 0.
constexpr wide_mask wide_lanes(int step)
{
    wide_mask m = 0;
    for (int k = 0; k < WIDE; k += step)
        m |= (wide_mask)1 << (k * WIDE_LANE_BITS + WIDE_LANE_BITS - 1);
    return m;
}
constexpr wide_mask WIDE_LANES = wide_lanes(1);
constexpr wide_mask WIDE_EVEN_LANES = wide_lanes(2);

}  // namespace
