// The AVX-512 set of wide_bytes.h, which alone includes it: blocks of 64
// bytes, with masks in mask registers (one bit a lane), byte permutes across
// the whole block (VBMI), byte compression (VBMI2), masked loads and stores
// that touch no byte outside their mask, and pdep (BMI2) for spreading mask
// bits.
#pragma once

#include <cstdint>

namespace {

constexpr bool WIDE_VECTORS = true;
constexpr bool WIDE_COMPRESSES = true;

typedef std::uint64_t wide_bitmask;

struct wide {
    __m512i v;
};

struct wide_mask {
    __mmask64 m;
};

inline wide wide_load(const unsigned char *p) { return {_mm512_loadu_si512((const void *)p)}; }
inline void wide_store(unsigned char *p, wide a) { _mm512_storeu_si512((void *)p, a.v); }
inline void wide_store_8(unsigned char *p, wide a) { _mm_storel_epi64((__m128i *)p, _mm512_castsi512_si128(a.v)); }
inline wide wide_splat(unsigned char c) { return wide_load(WIDE_SET::splats.b[c]); }
inline wide wide_and(wide a, wide b) { return {_mm512_and_si512(a.v, b.v)}; }
inline wide wide_or(wide a, wide b) { return {_mm512_or_si512(a.v, b.v)}; }
inline wide wide_xor(wide a, wide b) { return {_mm512_xor_si512(a.v, b.v)}; }
inline wide wide_and_not(wide a, wide b) { return {_mm512_andnot_si512(b.v, a.v)}; }
inline wide wide_add(wide a, wide b) { return {_mm512_add_epi8(a.v, b.v)}; }
inline wide wide_sub(wide a, wide b) { return {_mm512_sub_epi8(a.v, b.v)}; }
inline wide_mask wide_eq(wide a, unsigned char c) { return {_mm512_cmpeq_epi8_mask(a.v, wide_splat(c).v)}; }

// lo <= a <= hi, unsigned: a - lo compared with hi - lo.
inline wide_mask wide_in_range(wide a, unsigned char lo, unsigned char hi)
{
    __m512i t = _mm512_sub_epi8(a.v, wide_splat(lo).v);
    return {_mm512_cmple_epu8_mask(t, wide_splat((unsigned char)(hi - lo)).v)};
}

inline wide_mask wide_high(wide a) { return {_mm512_movepi8_mask(a.v)}; }
inline wide wide_select(wide_mask m, wide a, wide b) { return {_mm512_mask_blend_epi8(m.m, b.v, a.v)}; }
inline wide_bitmask wide_bits(wide_mask m) { return (wide_bitmask)m.m; }
inline bool wide_any_high(wide a) { return _mm512_movepi8_mask(a.v) != 0; }
inline wide_bitmask wide_nonzero_bits(wide a) { return (wide_bitmask)_mm512_test_epi8_mask(a.v, a.v); }
inline wide_mask wide_mask_of(wide_bitmask m) { return {(__mmask64)m}; }
inline wide_mask wide_mask_and_not(wide_mask a, wide_mask b) { return {_kandn_mask64(b.m, a.m)}; }
inline wide wide_keep(wide_mask m, wide a) { return {_mm512_maskz_mov_epi8(m.m, a.v)}; }
inline wide wide_inc_where(wide a, wide_mask m)
{
    return {_mm512_mask_add_epi8(a.v, m.m, a.v, wide_splat(1).v)};
}
inline wide wide_dec_where(wide a, wide_mask m)
{
    return {_mm512_mask_sub_epi8(a.v, m.m, a.v, wide_splat(1).v)};
}
inline wide wide_pair_down(wide a) { return {_mm512_srli_epi16(a.v, 8)}; }
inline wide wide_pair_up(wide a) { return {_mm512_slli_epi16(a.v, 8)}; }

// The lanes whose bits are set in keep, moved down in order (vpcompressb
// into a register; into memory it is slow on some processors); the rest 0.
inline wide wide_compress(wide a, wide_bitmask keep) { return {_mm512_maskz_compress_epi8(keep, a.v)}; }

// Lane k taken out: the lanes after it move down one, the last is 0.
inline wide wide_drop_lane(wide a, unsigned k) { return wide_compress(a, ~(1ull << k)); }

// Lanes n.. of a moved down to lanes 0.. (n < 64); the lanes after them 0.
inline wide wide_from(wide a, unsigned n) { return wide_compress(a, ~0ull << n); }

// Lane k is lane idx[k] of a, or lane idx[k] - 64 of b (idx taken modulo 128).
inline wide wide_permute2(wide a, wide idx, wide b) { return {_mm512_permutex2var_epi8(a.v, idx.v, b.v)}; }

// The first n lanes (n <= 64), stored or loaded; no other byte is touched.
inline std::uint64_t wide_first_lanes(unsigned n) { return _bzhi_u64(~0ull, n); }
inline void wide_store_first(unsigned char *p, wide a, unsigned n)
{
    _mm512_mask_storeu_epi8(p, wide_first_lanes(n), a.v);
}
inline wide wide_load_first(const unsigned char *p, unsigned n)
{
    return {_mm512_maskz_loadu_epi8(wide_first_lanes(n), p)};
}

// Lane k is table[a[k]], for a table of 256 bytes: two lookups of 128
// entries each (vpermi2b), one for each half of the byte values.
constexpr bool WIDE_LOOKS_UP = true;
inline wide wide_lookup(const unsigned char *table, wide a)
{
    __m512i low = _mm512_permutex2var_epi8(_mm512_loadu_si512(table), a.v, _mm512_loadu_si512(table + 64));
    __m512i high = _mm512_permutex2var_epi8(_mm512_loadu_si512(table + 128), a.v,
                                            _mm512_loadu_si512(table + 192));
    return {_mm512_mask_blend_epi8(_mm512_movepi8_mask(a.v), low, high)};
}

// The low bits of bits, placed at the set bits of places in order (pdep).
inline std::uint64_t wide_deposit(std::uint64_t bits, std::uint64_t places) { return _pdep_u64(bits, places); }

}  // namespace
