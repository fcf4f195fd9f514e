#include "convert/convert_runs.h"

#include <cstddef>
#include <cstdint>

#include "convert/block_step.h"
#include "convert/designation.h"
#include "convert/unit_lanes.h"
#include "convert/unit_tables.h"
#include "cpu/wide_bytes.h"

namespace {

// Whether the input holds `in` bytes from p and the output has room for
// `out` bytes from o.
inline bool fits(const unsigned char *p, std::size_t in, const unsigned char *in_end,
                 const unsigned char *o, std::size_t out, const unsigned char *out_end)
{
    return (std::uintptr_t)p + in <= (std::uintptr_t)in_end &&
           (std::uintptr_t)o + out <= (std::uintptr_t)out_end;
}

// The runs' own loops, for the sets that cannot put bytes into a block:
// in the ASCII state a block of single bytes up to the first lead byte, in
// the kanji state a block of pairs up to the first single byte, then the
// designation. A unit in the ASCII state takes one byte and reads one more
// after it: it needs three bytes from its start; a pair in the kanji state
// needs four. A block takes at most WIDE bytes and writes at most WIDE, and
// leaves the next window, two bytes, before the end. Near the ends, where a
// block would reach too far, units go one at a time up to the last one
// allowed.
//
// A designation is written only where the whole unit that it opens may be:
// the first pair or single byte after it, which the run's loop then writes
// (a block, or one unit at a time where a block would reach too far).
[[maybe_unused]] inline void convert_by_runs(const unsigned char **pp, unsigned char **op,
                                             int *kanji_mode, const unsigned char *in_end,
                                             unsigned char *out_end)
{
    const unsigned char *p = *pp;
    unsigned char *o = *op;
    for (;;) {
        if (!*kanji_mode) {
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
            *kanji_mode = 1;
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
            *kanji_mode = 0;
        }
    }
    *pp = p;
    *op = o;
}

}  // namespace

namespace WIDE_SET {

// Where the set can put designations into a block, the runs' loops and the
// block step by turns (block_step.h); else the runs' loops alone.
void convert_runs(run_position *r, const unsigned char *in_end, unsigned char *out_end)
{
    const unsigned char *p = r->in;
    unsigned char *o = r->out;
    int kanji_mode = r->kanji_mode;
    if constexpr (WIDE_SHUFFLES || WIDE_COMPRESSES) {
        convert_blocks(&p, &o, &kanji_mode, &r->short_runs, in_end, out_end);
    } else {
        convert_by_runs(&p, &o, &kanji_mode, in_end, out_end);
    }
    r->in = p;
    r->out = o;
    r->kanji_mode = kanji_mode;
}

}  // namespace WIDE_SET
