// The converter's rules for one byte and for one pair (unit_tables.h,
// pair_mapping.h), on every lane of a block at once. Included by
// convert_runs.cpp alone, so each instruction set's build has its own copy.
#pragma once

#include "convert/unit_tables.h"
#include "cpu/wide_bytes.h"

namespace {

// The lead-byte test of byte_class.h on every lane. With bit 5 flipped the
// two ranges 0x81-0x9F and 0xE0-0xEA become one, 0xA1-0xCA.
inline wide_mask lead_lanes(wide v)
{
    return wide_in_range(wide_xor(v, wide_splat(0x20)), 0xA1, 0xCA);
}

// NUL as a space on every lane: all that the table `single` does to ASCII.
inline wide nul_as_space(wide v)
{
    return wide_or(v, wide_keep(wide_eq(v, 0x00), wide_splat(0x20)));
}

// The table `single` on every lane that is not a lead byte: looked up where
// the set looks up tables of 256 bytes, else its rule on the lanes.
inline wide single_bytes(wide v)
{
    if constexpr (WIDE_LOOKS_UP)
        return wide_lookup(unit_table.single, v);
    return wide_select(wide_in_range(v, 0xA1, 0xDF), wide_splat(0x3F), nul_as_space(v));
}

// A pair's second JIS byte, from the pair's second byte b on every lane
// (sjis_pair_to_jis, with a b that fails the trail test taken as 0x40):
//
//   b 0x40-0x7E   b - 0x1F   0x21-0x5F   the odd row
//   b 0x80-0x9E   b - 0x20   0x60-0x7E   the odd row, past the gap at 0x7F
//   b 0x9F-0xFC   b - 0x7E   0x21-0x7E   the even row
//   any other b   0x21                   as 0x40
//
// that is b - 0x1F, one less from 0x80 on, and 0x5E less again from 0x9F
// on. Example: 0x88 0x9F, b = 0x9F: 0x9F - 0x1F - 1 - 0x5E = 0x21. Where the
// set looks up tables of 256 bytes, the table `trail_cell` gives the same.
inline wide trail_cells(wide b)
{
    if constexpr (WIDE_LOOKS_UP)
        return wide_lookup(unit_table.trail_cell, b);
    wide_mask even_row = wide_in_range(b, 0x9F, 0xFC);
    wide_mask valid = wide_mask_and_not(wide_in_range(b, 0x40, 0xFC), wide_eq(b, 0x7F));
    b = wide_select(valid, b, wide_splat(0x40));
    wide j2 = wide_dec_where(wide_sub(b, wide_splat(0x1F)), wide_high(b));
    return wide_sub(j2, wide_keep(even_row, wide_splat(0x5E)));
}

// A pair's first JIS byte, from its lead byte a and its second byte b on
// every lane:
//
//   a 0x81-0x9F   2a + 0x1F   0x21-0x5D (2a wraps past 0xFF)
//   a 0xE0-0xEA   2a - 0x61   0x5F-0x73
//   and one more where b is 0x9F-0xFC: each lead byte stands for two rows.
//
// Of the lead bytes only 0xE0-0xEA have bit 6, which 2a moves to bit 7, so
// clearing bit 7 of 2a takes the 0x80 off that makes 2a - 0x61 out of
// 2a + 0x1F. Example: 0x88 0x9F: 2a = 0x10 (wrapped), + 0x1F = 0x2F, + 1
// for the even row = 0x30; JIS 0x30 0x21. 0xE0 0x40: 2a = 0xC0, bit 7
// cleared 0x40, + 0x1F = 0x5F; JIS 0x5F 0x21.
inline wide lead_rows(wide a, wide b)
{
    wide j1 = wide_add(wide_and(wide_add(a, a), wide_splat(0x7F)), wide_splat(0x1F));
    return wide_inc_where(j1, wide_in_range(b, 0x9F, 0xFC));
}

// sjis_pair_to_jis on every pair of a block, lead bytes in the even lanes.
inline wide map_pairs(wide v)
{
    wide b = wide_pair_down(v);
    wide even = wide_pair_down(wide_splat(0xFF));
    return wide_or(wide_and(lead_rows(v, b), even), wide_pair_up(trail_cells(b)));
}

// Single-byte units in the ASCII state (the table `single`): up to WIDE
// bytes of p, stopping before the first lead byte, each written as itself,
// NUL as a space and half-width katakana as "?". Stores WIDE bytes at out;
// returns how many of them count.
inline unsigned ascii_block(const unsigned char *p, unsigned char *out)
{
    if constexpr (!WIDE_VECTORS) {
        unsigned n = 0;
        while (n < WIDE && unit_table.single[p[n]] != 0x00) {
            out[n] = unit_table.single[p[n]];
            n++;
        }
        return n;
    }
    wide v = wide_load(p);
    if (!wide_any_high(v)) {
        wide_store(out, nul_as_space(v));
        return WIDE;
    }
    wide_store(out, single_bytes(v));
    wide_bitmask lead = wide_bits(lead_lanes(v));
    return lead ? wide_first(lead) : (unsigned)WIDE;
}

// Pair units in the kanji state: up to WIDE / 2 pairs of p, stopping at the
// first pair whose first byte is not a lead byte. Stores WIDE bytes at out;
// returns how many pairs count.
inline unsigned kanji_block(const unsigned char *p, unsigned char *out)
{
    if constexpr (!WIDE_VECTORS) {
        unsigned n = 0;
        while (n < WIDE / 2 && unit_table.single[p[2 * n]] == 0x00) {
            pair_unit_bytes(p[2 * n], p[2 * n + 1], out + 2 * n);
            n++;
        }
        return n;
    }
    wide v = wide_load(p);
    wide_store(out, map_pairs(v));
    wide_bitmask first_not_lead = ~wide_bits(lead_lanes(v)) & WIDE_EVEN & WIDE_LANES;
    return first_not_lead ? wide_first(first_not_lead) / 2 : (unsigned)WIDE / 2;
}

}  // namespace
