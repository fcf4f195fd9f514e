#include "convert/line_ends_wide.h"

#include <cstdint>

#include "cpu/wide_bytes.h"

namespace {

// Each half of a block spread over a whole block, two lanes to a byte: a CR,
// then the byte.
struct cr_spread_tables {
    alignas(WIDE) unsigned char from[2][WIDE];
};

constexpr cr_spread_tables make_cr_spreads()
{
    cr_spread_tables t = {};
    for (int h = 0; h < 2; h++) {
        for (int k = 0; k < WIDE / 2; k++) {
            t.from[h][2 * k] = (unsigned char)WIDE;  // lane 0 of a block of CRs
            t.from[h][2 * k + 1] = (unsigned char)(WIDE / 2 * h + k);
        }
    }
    return t;
}

// Not const, for the reason that the splat table of wide_bytes.h gives.
[[maybe_unused]] cr_spread_tables cr_spreads = make_cr_spreads();

// For each eight bits of CRs to drop, where the eight bytes' kept bytes
// come from (0-7, then 0x80 for nothing) and how many there are.
struct pack_rows {
    alignas(32) unsigned char from[256 + 1][16];  // a row more: AVX2 loads two at once
    unsigned char count[256];
};

constexpr pack_rows make_pack_rows()
{
    pack_rows t = {};
    for (int c = 0; c < 256; c++) {
        int n = 0;
        for (int k = 0; k < 8; k++)
            if (!(c >> k & 1))
                t.from[c][n++] = (unsigned char)k;
        t.count[c] = (unsigned char)n;
        while (n < 16)
            t.from[c][n++] = 0x80;
    }
    return t;
}

constexpr pack_rows pack_table = make_pack_rows();

static_assert(!WIDE_SHUFFLES || WIDE_LANE_BITS == 1, "pack_eighth takes one bit a lane");

// Eighth g of a block without the lanes set in drop, stored at o + at (8
// bytes, the kept ones first); returns the new at. Each store ends within
// the bytes that the block was loaded from, as the translation in place
// needs. Example: 41 0D 0A 42 0D 0A 43 44 with drop 0001 0010 keeps lanes
// 0, 2, 3, 5, 6, 7: 41 0A 42 0A 43 44.
template <int g>
inline std::size_t pack_eighth(wide v, wide_bitmask drop, unsigned char *o, std::size_t at)
{
    unsigned bits = (unsigned)(drop >> (8 * g)) & 0xFF;
    wide_store_8(o + at, wide_shuffle(wide_eighths<g>(v, v), wide_load(pack_table.from[bits])));
    at += pack_table.count[bits];
    if constexpr (g + 1 < WIDE / 8)
        return pack_eighth<g + 1>(v, drop, o, at);
    return at;
}

}  // namespace

namespace WIDE_SET {

// A block of WIDE bytes with a CR in it is looked at together with the
// block one byte further on, whose lanes then hold the byte after each CR:
// every CR before an LF is dropped, and what is left is stored in one piece
// (by compression, or lane by lane), or where the set shuffles, eighth by
// eighth by table lookups (no branch on where the CRs are). Compression
// takes every block, a CR in it or not: on prose, whose lines run a few
// blocks, the test for a CR went either way often enough to cost more than
// the compression it saved. No store reaches past the bytes already loaded
// (or, with another destination, past its n bytes).
void join_line_ends_wide(const unsigned char *src, std::size_t n, std::size_t *i, unsigned char *dst,
                         std::size_t *j)
{
    if constexpr (!WIDE_VECTORS)
        return;  // the plain loop's memchr and memmove do better than bytes one by one
    std::size_t from = *i, to = *j;
    while (from + WIDE + 1 <= n) {
        wide v = wide_load(src + from);
        wide_bitmask cr = wide_bits(wide_eq(v, 0x0D));
        if (WIDE_COMPRESSES || cr != 0) {
            cr &= wide_bits(wide_eq(wide_load(src + from + 1), 0x0A));
            if constexpr (WIDE_COMPRESSES) {
                wide_store(dst + to, wide_compress(v, ~cr));
                to += WIDE - wide_count(cr);
            } else if constexpr (WIDE_SHUFFLES) {
                to = pack_eighth<0>(v, cr, dst, to);
            } else {
                unsigned dropped = 0;
                for (; cr != 0; cr &= cr - 1)
                    v = wide_drop_lane(v, wide_first(cr) - dropped++);
                wide_store(dst + to, v);
                to += WIDE - dropped;
            }
        } else if (dst != src || to != from) {
            wide_store(dst + to, v);
            to += WIDE;
        } else {
            to += WIDE;  // in place, with nothing dropped yet
        }
        from += WIDE;
    }
    *i = from;
    *j = to;
}

// Each LF of a block goes out after a CR, with no branch on where the LFs
// are, for text whose lines are about a block long would make any such
// branch a coin toss. Where the set compresses blocks, each half of a block
// is spread over a whole block, a CR before every byte, and compression
// keeps every byte and the CRs before the LFs. Elsewhere a block with at
// most two LFs is stored in three pieces, each loaded from the source where
// it starts: bytes 0 to the first LF, the CR, the first LF to the second,
// the CR, the second LF on; where there are fewer LFs, the pieces and CRs
// not needed are stored past the block's output, where the next block's
// output goes (a block of the source is kept past this one, so every load
// stays in the source, and every store within twice its length). A block
// with more LFs, or of 16 bytes (where the three stores cost more than the
// branches they save), goes in one piece per LF. With compression, a block
// with no LF at all is stored as it is: on prose most blocks are, and on
// text of short lines hardly any, so that test mostly goes the one way.
//
// Example, WIDE = 16: "ab\ncdef\nghijklmn" has LFs at 2 and 7: "ab", CR,
// "\ncdef", CR, "\nghijklmn", 18 bytes.
void expand_line_ends_wide(const unsigned char *p, std::size_t n, std::size_t *i,
                           unsigned char *out, std::size_t *j)
{
    if constexpr (!WIDE_VECTORS)
        return;
    std::size_t from = *i, to = *j;
    while (from + (WIDE_COMPRESSES ? WIDE : 2 * WIDE) <= n) {
        wide v = wide_load(p + from);
        wide_bitmask lf = wide_bits(wide_eq(v, 0x0A));
        if (WIDE_COMPRESSES && lf == 0) {
            wide_store(out + to, v);
            to += WIDE;
        } else if constexpr (WIDE_COMPRESSES) {
            const wide crs = wide_splat(0x0D);
            for (int h = 0; h < 2; h++) {
                wide_bitmask half = lf >> (WIDE / 2 * h) & (WIDE_LANES >> (WIDE / 2));
                wide_bitmask keep = wide_deposit(half, WIDE_EVEN) | (~WIDE_EVEN & WIDE_LANES);
                wide spread = wide_permute2(v, wide_load(cr_spreads.from[h]), crs);
                wide_store(out + to, wide_compress(spread, keep));
                to += WIDE / 2 + wide_count(half);
            }
        } else if (WIDE >= 32 && wide_count(lf) <= 2) {
            unsigned a = wide_first_or_all(lf), b = wide_first_or_all(lf & (lf - 1));
            wide_store(out + to, v);
            out[to + a] = 0x0D;
            wide_store(out + to + a + 1, wide_load(p + from + a));
            out[to + b + 1] = 0x0D;
            wide_store(out + to + b + 2, wide_load(p + from + b));
            to += WIDE + wide_count(lf);
        } else {
            unsigned start = 0;
            while (lf != 0) {
                unsigned at = wide_first(lf);
                wide_store(out + to, wide_load(p + from + start));
                to += at - start;
                out[to++] = 0x0D;
                start = at;
                lf &= lf - 1;
            }
            wide_store(out + to, wide_load(p + from + start));
            to += WIDE - start;
        }
        from += WIDE;
    }
    *i = from;
    *j = to;
}

}  // namespace WIDE_SET
