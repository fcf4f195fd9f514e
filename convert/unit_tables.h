// The byte tests and the pair mapping as lookup tables, so that forming a
// unit costs a load or two instead of a chain of range tests. The tables are
// computed from the tests and the mapping themselves when the program is
// compiled, so the two cannot drift apart.
//
// Every table is indexed by the byte as read, before the converter's own NUL
// rule: a NUL is looked up as the space that it stands for.
//
//   single[c]       the byte a single-byte unit writes for c (a half-width
//                   katakana becomes "?", NUL a space), or 0 when c is a
//                   lead byte and begins a pair
//   lead_row[a]     the first JIS byte of lead byte a with a trail byte
//                   of the first (odd) row
//   trail_row[b]    what trail byte b adds to that: 1 for the second row
//   trail_cell[b]   the second JIS byte
//
// A byte that fails the trail test is looked up as 0x40, which is what the
// converter puts in its place.
#pragma once

#include "byte_class.h"
#include "pair_mapping.h"

struct unit_tables {
    unsigned char single[256];
    unsigned char lead_row[256];
    unsigned char trail_row[256];
    unsigned char trail_cell[256];
};

constexpr unsigned char as_read(int c)
{
    return c == 0x00 ? 0x20 : (unsigned char)c;
}

constexpr unit_tables make_unit_tables()
{
    unit_tables t = {};
    for (int c = 0; c < 256; c++) {
        unsigned char b = as_read(c);
        t.single[c] = is_sjis_lead(b) ? 0x00 : is_halfwidth_kana(b) ? 0x3F : b;

        unsigned char lead_first_row[2] = {b, 0x40};
        unsigned char jis[2] = {0, 0};
        sjis_pair_to_jis(lead_first_row, jis);
        t.lead_row[c] = jis[0];

        unsigned char first_lead[2] = {0x81, is_sjis_trail(b) ? b : (unsigned char)0x40};
        unsigned char row_base[2] = {0x81, 0x40};
        unsigned char base[2] = {0, 0};
        sjis_pair_to_jis(first_lead, jis);
        sjis_pair_to_jis(row_base, base);
        t.trail_row[c] = (unsigned char)(jis[0] - base[0]);
        t.trail_cell[c] = jis[1];
    }
    return t;
}

inline constexpr unit_tables unit_table = make_unit_tables();

// The two JIS bytes for lead byte a and the byte b after it, as
// sjis_pair_to_jis gives them once an invalid b is replaced by 0x40.
// Static for the reason designation.h gives.
static inline void pair_unit_bytes(unsigned char a, unsigned char b, unsigned char *out)
{
    out[0] = (unsigned char)(unit_table.lead_row[a] + unit_table.trail_row[b]);
    out[1] = unit_table.trail_cell[b];
}
