// Blocks of WIDE bytes handled as one value: the few operations that the
// bulk path's loops need, and with wide_avx512.h beside it the only place
// that names a processor's vector instructions (wide_choice.h asks which
// of them the processor has). Each file that includes it gets the
// instruction set it is compiled for:
//
//   AVX-512   64 bytes, with VBMI2's byte compression and masked loads and
//             stores (wide_avx512.h); on x86-64 Linux, the bulk path's files
//             are compiled once more for it, and taken when the processor
//             has it
//   AVX2      32 bytes, likewise compiled once more and taken at run time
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
// A mask (wide_mask) says yes or no for each lane: a block whose lanes are
// all ones or all zeros, or with AVX-512 a mask register, one bit a lane.
// wide_bits gives it as an integer (wide_bitmask) of WIDE_LANE_BITS bits a
// lane, lane 0 the lowest, of which only the highest may be set (NEON,
// which has no movemask, takes four; every other set one): the callers take
// it apart with wide_first and m & (m - 1), and pick lanes with WIDE_LANES
// and WIDE_EVEN.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "cpu/wide_choice.h"

#if defined(__AVX2__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#elif defined(WIDE_NEON)
#include <arm_neon.h>
#endif

// The widest block of any set, for room that every set's stores need.
enum { WIDE_MOST = 64 };

namespace {

#if defined(WIDE_AVX512_FILE)
enum { WIDE = 64, WIDE_LANE_BITS = 1 };
#elif defined(__AVX2__)
enum { WIDE = 32, WIDE_LANE_BITS = 1 };
#elif defined(WIDE_NEON)
enum { WIDE = 16, WIDE_LANE_BITS = 4 };
#else
enum { WIDE = 16, WIDE_LANE_BITS = 1 };
#endif

}  // namespace

// Every block of one repeated byte, read from memory where it is used. A
// compiler that knows the values builds each block afresh in registers
// (three instructions, again in every loop where registers run short),
// where a load from memory folds into the instruction that uses it. So the
// table is not const, and it is shared by the files of one instruction set,
// so that the compiler cannot see that none of them writes to it.
namespace WIDE_SET {

struct splat_table {
    alignas(WIDE) unsigned char b[256][WIDE];
};

constexpr splat_table make_splats()
{
    splat_table t = {};
    for (int c = 0; c < 256; c++)
        for (int k = 0; k < WIDE; k++)
            t.b[c][k] = (unsigned char)c;
    return t;
}

inline splat_table splats = make_splats();

}  // namespace WIDE_SET

#if defined(WIDE_AVX512_FILE)

#include "cpu/wide_avx512.h"

#else

namespace {

// Masks are blocks here, and each mask operation is the block operation.
typedef std::conditional_t<WIDE * WIDE_LANE_BITS <= 32, std::uint32_t, std::uint64_t> wide_bitmask;

#if defined(__AVX2__)

constexpr bool WIDE_VECTORS = true;

struct wide {
    __m256i v;
};


inline wide wide_load(const unsigned char *p) { return {_mm256_loadu_si256((const __m256i *)p)}; }
inline void wide_store(unsigned char *p, wide a) { _mm256_storeu_si256((__m256i *)p, a.v); }
inline void wide_store_8(unsigned char *p, wide a) { _mm_storel_epi64((__m128i *)p, _mm256_castsi256_si128(a.v)); }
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
inline wide_bitmask wide_bits(wide a) { return (wide_bitmask)_mm256_movemask_epi8(a.v); }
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

// Lane k is all ones where bit k of m is set: each byte of m is spread over
// its eight lanes, and each lane keeps its own bit.
inline wide wide_mask_of(wide_bitmask m)
{
    const __m256i byte_of = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2,
                                             2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3);
    const __m256i bit = _mm256_set1_epi64x((long long)0x8040201008040201ull);
    __m256i b = _mm256_shuffle_epi8(_mm256_set1_epi32((int)m), byte_of);
    return {_mm256_cmpeq_epi8(_mm256_and_si256(b, bit), bit)};
}

// Table lookups of 16 bytes (pshufb): lane k of the result is lane idx[k]
// of each half of src (that half being the 16 bytes the lane's own half
// looks up), or 0 where idx[k] is 0x80 or above. Only indexes 0-15 and
// 0x80-0x8F are used, which every set's lookup takes alike.
constexpr bool WIDE_SHUFFLES = true;
inline wide wide_shuffle(wide src, wide idx) { return {_mm256_shuffle_epi8(src.v, idx.v)}; }

// Eighth g of a block of bytes and the same eighth of another, as the 16
// bytes that wide_shuffle looks up (in both halves).
template <int g>
inline wide wide_eighths(wide a, wide b)
{
    __m256i two = g % 2 ? _mm256_unpackhi_epi64(a.v, b.v) : _mm256_unpacklo_epi64(a.v, b.v);
    return {_mm256_permute4x64_epi64(two, g < 2 ? 0x44 : 0xEE)};
}

#elif defined(__SSE2__)

constexpr bool WIDE_VECTORS = true;

struct wide {
    __m128i v;
};


inline wide wide_load(const unsigned char *p) { return {_mm_loadu_si128((const __m128i *)p)}; }
inline void wide_store(unsigned char *p, wide a) { _mm_storeu_si128((__m128i *)p, a.v); }

// The first 8 lanes alone.
inline void wide_store_8(unsigned char *p, wide a) { _mm_storel_epi64((__m128i *)p, a.v); }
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
inline wide_bitmask wide_bits(wide a) { return (wide_bitmask)_mm_movemask_epi8(a.v); }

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

constexpr bool WIDE_VECTORS = true;

struct wide {
    uint8x16_t v;
};

inline wide wide_load(const unsigned char *p) { return {vld1q_u8(p)}; }
inline void wide_store(unsigned char *p, wide a) { vst1q_u8(p, a.v); }
inline void wide_store_8(unsigned char *p, wide a) { vst1_u8(p, vget_low_u8(a.v)); }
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
inline wide_bitmask wide_bits(wide a)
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
inline void wide_store_8(unsigned char *p, wide a)
{
    for (int k = 0; k < 8; k++)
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
inline wide_bitmask wide_bits(wide a)
{
    wide_bitmask m = 0;
    for (int k = 0; k < WIDE; k++)
        m |= (wide_bitmask)(a.b[k] >> 7) << k;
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

typedef wide wide_mask;

inline wide_mask wide_mask_and_not(wide_mask a, wide_mask b) { return wide_and_not(a, b); }

// a where the mask says yes, else 0.
inline wide wide_keep(wide_mask m, wide a) { return wide_and(m, a); }

// a, one more or one less where the mask says yes (a yes lane is -1).
inline wide wide_inc_where(wide a, wide_mask m) { return wide_sub(a, m); }
inline wide wide_dec_where(wide a, wide_mask m) { return wide_add(a, m); }

constexpr bool WIDE_COMPRESSES = false;

}  // namespace

#endif

namespace {

// The lowest set lane; m is not 0.
inline unsigned wide_first(wide_bitmask m)
{
    if constexpr (sizeof m > 4)
        return (unsigned)__builtin_ctzll(m) / WIDE_LANE_BITS;
    return (unsigned)__builtin_ctz((std::uint32_t)m) / WIDE_LANE_BITS;
}

// The lowest set lane, or WIDE where m is 0.
inline unsigned wide_first_or_all(wide_bitmask m)
{
#if defined(__BMI__)  // (x86, one bit a lane)
    if constexpr (sizeof m > 4)
        return (unsigned)_tzcnt_u64(m);
    else if constexpr (WIDE == 32)
        return (unsigned)_tzcnt_u32(m);
#endif
    return m ? wide_first(m) : (unsigned)WIDE;
}

// How many lanes are set. Where x86-64 lacks popcnt (the SSE2 build), the
// compiler's count would be a call into its runtime: the bits are added up
// in place instead, for the SSE2 build's masks of 16 bits.
inline unsigned wide_count(wide_bitmask m)
{
#if defined(__x86_64__) && !defined(__POPCNT__)
    if constexpr (sizeof m <= 4) {
        std::uint32_t x = m;
        x -= x >> 1 & 0x55555555u;
        x = (x & 0x33333333u) + (x >> 2 & 0x33333333u);
        return (unsigned)(((x + (x >> 4)) & 0x0F0F0F0Fu) * 0x01010101u >> 24);
    }
#endif
    if constexpr (sizeof m > 4)
        return (unsigned)__builtin_popcountll(m);
    return (unsigned)__builtin_popcount((std::uint32_t)m);
}

// The bit of every lane, or of every second lane from lane 0.
constexpr wide_bitmask wide_lanes(int step)
{
    wide_bitmask m = 0;
    for (int k = 0; k < WIDE; k += step)
        m |= (wide_bitmask)1 << (k * WIDE_LANE_BITS + WIDE_LANE_BITS - 1);
    return m;
}
constexpr wide_bitmask WIDE_LANES = wide_lanes(1);
constexpr wide_bitmask WIDE_EVEN = wide_lanes(2);

#if !defined(__AVX512VBMI2__)
// The lanes that are not 0, as bits.
inline wide_bitmask wide_nonzero_bits(wide a) { return ~wide_bits(wide_eq(a, 0)) & WIDE_LANES; }
#endif

// The operations that only some sets have, in plain form for the others:
// the same results, through arrays. The converter takes a kernel that uses
// them only in a set that has them (WIDE_SHUFFLES, WIDE_COMPRESSES), so
// these are there for the compiler, which checks every kernel in every set.
struct wide_bytes {
    unsigned char b[WIDE];
};

inline wide_bytes wide_array(wide a)
{
    wide_bytes r;
    wide_store(r.b, a);
    return r;
}

#if !defined(__AVX2__)
inline wide wide_mask_of(wide_bitmask m)
{
    wide_bytes r;
    for (int k = 0; k < WIDE; k++)
        r.b[k] = m >> (k * WIDE_LANE_BITS + WIDE_LANE_BITS - 1) & 1 ? 0xFF : 0;
    return wide_load(r.b);
}
#endif

#if !defined(__AVX2__) || defined(__AVX512VBMI2__)
constexpr bool WIDE_SHUFFLES = false;

inline wide wide_shuffle(wide src, wide idx)
{
    wide_bytes s = wide_array(src), i = wide_array(idx), r;
    for (int k = 0; k < WIDE; k++)
        r.b[k] = i.b[k] & 0x80 ? 0 : s.b[k / 16 * 16 + (i.b[k] & 15)];
    return wide_load(r.b);
}

template <int g>
inline wide wide_eighths(wide a, wide b)
{
    wide_bytes x = wide_array(a), y = wide_array(b), r;
    for (int k = 0; k < WIDE; k++)
        r.b[k] = k % 16 < 8 ? x.b[8 * g + k % 16] : y.b[8 * g + k % 16 - 8];
    return wide_load(r.b);
}
#endif

#if !defined(__AVX512VBMI2__)
// Lanes n.. of a moved down to lanes 0.. (n < WIDE); the lanes after them
// unspecified. Through memory: a block stored twice and loaded n bytes on.
inline wide wide_from(wide a, unsigned n)
{
    unsigned char twice[2 * WIDE];
    wide_store(twice, a);
    wide_store(twice + WIDE, a);
    return wide_load(twice + n);
}

inline wide wide_compress(wide a, wide_bitmask keep)
{
    wide_bytes x = wide_array(a), r = {};
    int n = 0;
    for (int k = 0; k < WIDE; k++)
        if (keep >> (k * WIDE_LANE_BITS + WIDE_LANE_BITS - 1) & 1)
            r.b[n++] = x.b[k];
    return wide_load(r.b);
}

inline wide wide_permute2(wide a, wide idx, wide b)
{
    wide_bytes x = wide_array(a), i = wide_array(idx), y = wide_array(b), r;
    for (int k = 0; k < WIDE; k++) {
        int at = i.b[k] % (2 * WIDE);
        r.b[k] = at < WIDE ? x.b[at] : y.b[at - WIDE];
    }
    return wide_load(r.b);
}

inline void wide_store_first(unsigned char *p, wide a, unsigned n)
{
    wide_bytes x = wide_array(a);
    for (unsigned k = 0; k < n; k++)
        p[k] = x.b[k];
}

inline wide wide_load_first(const unsigned char *p, unsigned n)
{
    wide_bytes r = {};
    std::memcpy(r.b, p, n);
    return wide_load(r.b);
}

constexpr bool WIDE_LOOKS_UP = false;
inline wide wide_lookup(const unsigned char *table, wide a)
{
    wide_bytes x = wide_array(a), r;
    for (int k = 0; k < WIDE; k++)
        r.b[k] = table[x.b[k]];
    return wide_load(r.b);
}

inline std::uint64_t wide_deposit(std::uint64_t bits, std::uint64_t places)
{
    std::uint64_t r = 0;
    for (; places != 0; places &= places - 1, bits >>= 1)
        r |= (bits & 1) ? places & (0 - places) : 0;
    return r;
}
#endif

}  // namespace
