#include "textio/line_ends_wide.h"

#include <cstdint>

#include "textio/wide_bytes.h"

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

}  // namespace

namespace WIDE_SET {

// A block of WIDE bytes with a CR in it is looked at together with the
// block one byte further on, whose lanes then hold the byte after each CR:
// every CR before an LF is dropped, and what is left is stored in one piece.
// The store reaches no further than the bytes already loaded.
void join_line_ends_wide(unsigned char *b, std::size_t n, std::size_t *i, std::size_t *j)
{
    if constexpr (!WIDE_VECTORS)
        return;  // the plain loop's memchr and memmove do better than bytes one by one
    std::size_t from = *i, to = *j;
    while (from + WIDE + 1 <= n) {
        wide v = wide_load(b + from);
        wide_bitmask cr = wide_bits(wide_eq(v, 0x0D));
        if (cr != 0) {
            cr &= wide_bits(wide_eq(wide_load(b + from + 1), 0x0A));
            wide_store(b + to, wide_drop_lanes(v, cr));
            to += WIDE - wide_count(cr);
        } else if (to != from) {
            wide_store(b + to, v);
            to += WIDE;
        } else {
            to += WIDE;
        }
        from += WIDE;
    }
    *i = from;
    *j = to;
}

// Each LF of a block goes out after a CR. Where the set compresses blocks,
// each half of a block with an LF in it is spread over a whole block, a CR
// before every byte, and compression keeps every byte and the CRs before
// the LFs. Elsewhere the block is stored in pieces, one ending at each LF,
// with the CR placed between them; a piece is loaded from where it starts,
// so a block is looked at only while the source holds a block past it.
void expand_line_ends_wide(const unsigned char *p, std::size_t n, std::size_t *i,
                           unsigned char *out, std::size_t *j)
{
    if constexpr (!WIDE_VECTORS)
        return;
    std::size_t from = *i, to = *j;
    if constexpr (WIDE_COMPRESSES) {
        const wide crs = wide_splat(0x0D);
        while (from + WIDE <= n) {
            wide v = wide_load(p + from);
            wide_bitmask lf = wide_bits(wide_eq(v, 0x0A));
            if (lf == 0) {
                wide_store(out + to, v);
                to += WIDE;
            } else {
                for (int h = 0; h < 2; h++) {
                    wide_bitmask half = lf >> (WIDE / 2 * h) & (WIDE_LANES >> (WIDE / 2));
                    wide_bitmask keep = wide_deposit(half, WIDE_EVEN) | (~WIDE_EVEN & WIDE_LANES);
                    wide spread = wide_permute2(v, wide_load(cr_spreads.from[h]), crs);
                    wide_store(out + to, wide_compress(spread, keep));
                    to += WIDE / 2 + wide_count(half);
                }
            }
            from += WIDE;
        }
        *i = from;
        *j = to;
        return;
    }
    while (from + 2 * WIDE <= n) {
        wide v = wide_load(p + from);
        wide_bitmask lf = wide_bits(wide_eq(v, 0x0A));
        unsigned start = 0;
        while (lf != 0) {
            unsigned at = wide_first(lf);
            wide_store(out + to, wide_load(p + from + start));
            to += at - start;
            out[to++] = 0x0D;
            start = at;
            lf &= lf - 1;
        }
        wide_store(out + to, start ? wide_load(p + from + start) : v);
        to += WIDE - start;
        from += WIDE;
    }
    *i = from;
    *j = to;
}

}  // namespace WIDE_SET
