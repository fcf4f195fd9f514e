#include "textio/line_ends_wide.h"

#include <cstdint>

#include "textio/wide_bytes.h"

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
        wide_mask cr = wide_bits(wide_eq(v, 0x0D));
        if (cr != 0) {
            cr &= wide_bits(wide_eq(wide_load(b + from + 1), 0x0A));
            unsigned dropped = 0;
            while (cr != 0) {
                v = wide_drop_lane(v, wide_first(cr) - dropped);
                dropped++;
                cr &= cr - 1;
            }
            wide_store(b + to, v);
            to += WIDE - dropped;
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

// Each LF of a block goes out after a CR: the block is stored in pieces, one
// ending at each LF, with the CR placed between them. A piece is loaded
// from where it starts, so a block is looked at only while the source holds
// a block past it.
void expand_line_ends_wide(const unsigned char *p, std::size_t n, std::size_t *i,
                           unsigned char *out, std::size_t *j)
{
    if constexpr (!WIDE_VECTORS)
        return;
    std::size_t from = *i, to = *j;
    while (from + 2 * WIDE <= n) {
        wide v = wide_load(p + from);
        wide_mask lf = wide_bits(wide_eq(v, 0x0A));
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
