#include "convert/convert_runs.h"

#include <cstddef>
#include <cstdint>

#include "convert/designation.h"
#include "convert/unit_tables.h"
#include "textio/wide_bytes.h"

namespace {

// The lead-byte test of byte_class.h on every lane. With bit 5 flipped the
// two ranges 0x81-0x9F and 0xE0-0xEA become one, 0xA1-0xCA.
inline wide lead_lanes(wide v)
{
    return wide_in_range(wide_xor(v, wide_splat(0x20)), 0xA1, 0xCA);
}

// NUL as a space on every lane: all that the table `single` does to ASCII.
inline wide nul_as_space(wide v)
{
    return wide_or(v, wide_and(wide_eq(v, 0x00), wide_splat(0x20)));
}

// The table `single` on every lane that is not a lead byte.
inline wide single_bytes(wide v)
{
    return wide_select(wide_in_range(v, 0xA1, 0xDF), wide_splat(0x3F), nul_as_space(v));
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
    wide_mask lead = wide_bits(lead_lanes(v));
    return lead ? wide_first(lead) : (unsigned)WIDE;
}

// sjis_pair_to_jis on every pair of a block, lead bytes in the even lanes,
// with a trail byte that fails the trail test taken as 0x40.
inline wide map_pairs(wide v)
{
    wide b = wide_pair_down(v);
    wide valid = wide_and_not(wide_in_range(b, 0x40, 0xFC), wide_eq(b, 0x7F));
    b = wide_select(valid, b, wide_splat(0x40));
    wide second_row = wide_in_range(b, 0x9F, 0xFC);
    // j2: b - 0x1F, one less past 0x7F, and b - 0x7E in the second row.
    wide j2 = wide_add(wide_sub(b, wide_splat(0x1F)), wide_high(b));
    j2 = wide_sub(j2, wide_and(second_row, wide_splat(0x5E)));
    // j1: 2a + 0x1F, one more in the second row, 0x80 less from lead 0xE0.
    // Of the lead bytes only 0xE0-0xEA have bit 6, which 2a moves to bit 7:
    // clearing that bit of 2a takes the 0x80 off.
    wide j1 = wide_and(wide_add(v, v), wide_splat(0x7F));
    j1 = wide_sub(wide_add(j1, wide_splat(0x1F)), second_row);
    wide even = wide_pair_down(wide_splat(0xFF));
    return wide_or(wide_and(j1, even), wide_pair_up(j2));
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
    wide_mask first_not_lead = ~wide_bits(lead_lanes(v)) & WIDE_EVEN_LANES;
    return first_not_lead ? wide_first(first_not_lead) / 2 : (unsigned)WIDE / 2;
}

// Text that mixes the two scripts changes between them every few bytes, too
// often for a loop per run. Where one block from p (in the ASCII state)
// holds an ASCII run, the pairs after it and the single byte after those,
// the two runs and both designations go in one step: the ASCII run from
// the block, the pairs from a second load at their own start, the single
// byte left for the next step. These are the units that the runs' own loops
// would write. Returns false, having moved nothing, where the runs reach
// past the block. The second load may reach a block past the first: the
// caller makes sure of 2 * WIDE input bytes, and of room for 2 * WIDE + 8.
// (Only the AVX2 build has blocks wide enough for this to pay.)
[[maybe_unused]] inline bool short_runs(const unsigned char **pp, unsigned char **op)
{
    const unsigned char *p = *pp;
    unsigned char *o = *op;
    wide v = wide_load(p);
    wide_mask lead = wide_bits(lead_lanes(v));
    if (lead == 0)
        return false;
    unsigned ascii = wide_first(lead);
    wide_mask not_lead_even = ~(lead >> ascii * WIDE_LANE_BITS) & WIDE_EVEN_LANES;
    if (not_lead_even == 0)
        return false;
    unsigned pairs = wide_first(not_lead_even);  // bytes, twice the pairs
    if (ascii + pairs >= WIDE)
        return false;
    wide_store(o, single_bytes(v));
    o += ascii;
    put_kanji_shift(o);
    wide_store(o + 3, map_pairs(wide_load(p + ascii)));
    o += 3 + pairs;
    put_ascii_shift(o);
    *pp = p + ascii + pairs;
    *op = o + 3;
    return true;
}

// Whether the input holds `in` bytes from p and the output has room for
// `out` bytes from o.
inline bool fits(const unsigned char *p, std::size_t in, const unsigned char *in_end,
                 const unsigned char *o, std::size_t out, const unsigned char *out_end)
{
    return (std::uintptr_t)p + in <= (std::uintptr_t)in_end &&
           (std::uintptr_t)o + out <= (std::uintptr_t)out_end;
}

}  // namespace

namespace WIDE_SET {

// A unit in the ASCII state takes one byte and reads one more after it: it
// needs three bytes from its start; a pair in the kanji state needs four.
// A block takes at most WIDE bytes and writes at most WIDE, and leaves the
// next window, two bytes, before the end. Near the ends, where a block would
// reach too far, units go one at a time up to the last one allowed.
//
// A designation is written only where the whole unit that it opens may be:
// the first pair or single byte after it, which the run's loop then writes
// (a block, or one unit at a time where a block would reach too far).
void convert_runs(run_position *r, const unsigned char *in_end, unsigned char *out_end)
{
    const unsigned char *p = r->in;
    unsigned char *o = r->out;
    int kanji_mode = r->kanji_mode;
    for (;;) {
        if (!kanji_mode) {
            if constexpr (WIDE_VECTORS && WIDE >= 32) {
                while (fits(p, 2 * WIDE, in_end, o, 2 * WIDE + 8, out_end) && short_runs(&p, &o)) {
                }
            }
            unsigned n = WIDE;
            while (n == WIDE && fits(p, WIDE + 2, in_end, o, WIDE, out_end)) {
                n = ascii_block(p, o);
                p += n;
                o += n;
            }
            if (n == WIDE) {
                while (fits(p, 3, in_end, o, 1, out_end) && unit_table.single[p[0]] != 0x00)
                    *o++ = unit_table.single[*p++];
                if (unit_table.single[p[0]] != 0x00)
                    break;
            }
            if (!fits(p, 4, in_end, o, 5, out_end))
                break;
            put_kanji_shift(o);
            o += 3;
            kanji_mode = 1;
        } else {
            unsigned n = WIDE / 2;
            while (n == WIDE / 2 && fits(p, WIDE + 2, in_end, o, WIDE, out_end)) {
                n = kanji_block(p, o);
                p += 2 * n;
                o += 2 * n;
            }
            if (n == WIDE / 2) {
                while (fits(p, 4, in_end, o, 2, out_end) && unit_table.single[p[0]] == 0x00) {
                    pair_unit_bytes(p[0], p[1], o);
                    p += 2;
                    o += 2;
                }
                if (unit_table.single[p[0]] == 0x00)
                    break;
            }
            if (!fits(p, 3, in_end, o, 4, out_end))
                break;
            put_ascii_shift(o);
            o += 3;
            kanji_mode = 0;
        }
    }
    r->in = p;
    r->out = o;
    r->kanji_mode = kanji_mode;
}

}  // namespace WIDE_SET
