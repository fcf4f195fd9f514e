// The bulk path's block step: a whole block of input converted at once,
// whatever its runs of the two scripts, for the instruction sets that can
// put bytes into a block (AVX-512 by compression, AVX2 by table lookups).
// Text that changes script every few bytes stops the runs' own loops
// (convert_runs.cpp) at every change, at a branch that no predictor learns;
// here a block of WIDE bytes from a unit start goes in four steps, none of
// which branches on the bytes:
//
//   1. which bytes start a unit and which are the second bytes of pairs
//      (trail_lanes: lead bytes and the carry from one to the next);
//   2. every byte as the output byte of its unit (block_bytes);
//   3. where the script changes: a unit of the other kind than the unit
//      before it, or than the shift state before the block's first;
//   4. the three bytes of a designation put in before each such unit, and
//      the output stored (insert_by_compression, insert_by_tables).
//
// The output is then the block's bytes in order, each pair as its two JIS
// bytes, each single byte as one, with ESC $ B or ESC ( B before every unit
// that changes script: the bytes that the units of convert_stream.h give.
//
// Included by convert_runs.cpp alone, so each instruction set's build has
// its own copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "convert/designation.h"
#include "convert/unit_lanes.h"
#include "cpu/wide_bytes.h"

namespace {

// The sums and shifts over lanes below take one bit a lane.
static_assert(!(WIDE_SHUFFLES || WIDE_COMPRESSES) || WIDE_LANE_BITS == 1,
              "the block step needs masks of one bit a lane");

// Which lanes hold the second byte of a pair, given the lanes of the
// lead-byte class and whether lane 0 is the second byte of a pair begun in
// the block before (carry, 0 or 1). A lead byte takes the byte after it
// whatever that is, so in a stretch of lead-class bytes units start at every
// other byte from the stretch's first, and the byte after the stretch is a
// pair's second byte when the stretch's length is odd. That is the question
// of which characters a run of backslashes escapes in a JSON string, and
// simdjson's answer serves: adding to the lead lanes the first lane of each
// stretch that starts on an odd lane carries that stretch out to the lane
// past its end, leaving the stretches that start on an even lane; a lane
// after a lead byte is a second byte where its parity is the opposite of
// its stretch's start.
//
// Example, lane 0 first, no carry (A0 is not of the lead class; 88, 9F and
// 82 are):
//
//   bytes           41 82 A0 88 9F 9F 82 41
//   lead             .  1  .  1  1  1  1  .
//   after a lead     .  .  1  .  1  1  1  1
//   odd starts       .  1  .  1  .  .  .  .
//   lead + those     .  .  1  .  .  .  .  1   (both stretches carried out)
//   second bytes     .  .  1  .  1  .  1  .   82 A0, 88 9F, 9F 82 are pairs
//
// A pair that starts in a block's last lane ends in the next block's lane 0,
// the carry from one block to the next; a lane 0 that is a second byte
// starts no stretch.
inline wide_bitmask trail_lanes(wide_bitmask lead, wide_bitmask carry)
{
    lead &= ~carry;
    wide_bitmask after_lead = lead << 1 | carry;
    wide_bitmask odd_starts = lead & ~WIDE_EVEN & ~after_lead;
    wide_bitmask even_stretches = lead + odd_starts;
    return (WIDE_EVEN ^ (even_stretches << 1)) & after_lead & WIDE_LANES;
}

// Every byte of a block as the output byte of its unit:
//
//   a byte that starts a pair   the pair's first JIS byte (lead_rows, with
//                               the byte after it, from next)
//   a pair's second byte        the pair's second JIS byte (trail_cells)
//   a unit of one byte          itself, "?" for 0xA1-0xDF, a space for NUL
//
// Example: 41 88 9F 42 gives 41 30 21 42.
inline wide block_bytes(wide v, wide next, wide_mask pair_start, wide_mask second)
{
    return wide_select(second, trail_cells(v),
                       wide_select(pair_start, lead_rows(v, next), single_bytes(v)));
}

// Where insert_by_compression spreads each quarter of a block from: four
// lanes to a byte, the byte's middle byte three times and the byte itself.
struct spread_tables {
    alignas(WIDE) unsigned char from[4][WIDE];
    alignas(WIDE) unsigned char frame[WIDE];  // ESC and "B" in the first and third lanes
};

constexpr spread_tables make_spread_tables()
{
    spread_tables t = {};
    for (int q = 0; q < 4; q++) {
        for (int k = 0; k < WIDE / 4; k++) {
            for (int d = 0; d < 3; d++)
                t.from[q][4 * k + d] = (unsigned char)(WIDE + WIDE / 4 * q + k);
            t.from[q][4 * k + 3] = (unsigned char)(WIDE / 4 * q + k);
        }
    }
    for (int k = 0; k < WIDE / 4; k++) {
        t.frame[4 * k] = 0x1B;
        t.frame[4 * k + 2] = 0x42;
    }
    return t;
}

// A table that the compiler would otherwise build in registers, afresh in
// each block (see the splat table of wide_bytes.h).
spread_tables spread_table = make_spread_tables();

// The designations put in by compression (AVX-512 VBMI2). middles holds
// each unit's designation's middle byte where its script changes ("$"
// before a pair, "(" before a single byte) and 0 elsewhere. Each quarter of
// the block is spread over a whole block, four lanes to a byte: the middle
// byte three times, then the byte. No output byte is 0 (a NUL is a space,
// JIS bytes are 0x21-0x7E), so the lanes to keep are the lanes that are not
// 0; the first and third of each four become ESC and "B", and compression
// packs the kept lanes. Stores the output of the first `take` lanes (whose
// changes are `change`) at o, exactly where `exact`, else with up to 48
// bytes more after it; returns its length. The lanes past `take` must be 0
// in `bytes` (so that they are dropped) and in `middles`.
//
// Example: a quarter that starts 41 82 A0 42 in the ASCII state changes
// script at lanes 1 and 3: spread, 0 0 0 41 24 24 24 24 0 0 0 22 28 28 28
// 42; kept, 41 24 24 24 24 22 28 28 28 42; with the frame, 41 ESC $ B 24 22
// ESC ( B 42.
inline std::size_t insert_by_compression(wide bytes, wide middles, wide_bitmask change, unsigned take,
                                         unsigned char *o, bool exact)
{
    const wide_mask frame_lanes = wide_mask_of(WIDE_EVEN);
    const wide frame = wide_load(spread_table.frame);
    std::size_t at = 0;
    for (unsigned q = 0; q < 4; q++) {
        wide spread = wide_permute2(bytes, wide_load(spread_table.from[q]), middles);
        wide packed = wide_compress(wide_select(frame_lanes, frame, spread), wide_nonzero_bits(spread));
        // The count from the bits of the changes, which are there long
        // before the compressed block is.
        unsigned from = WIDE / 4 * q, here = take > from ? take - from : 0;
        unsigned count = (here < WIDE / 4 ? here : WIDE / 4) +
                         3 * wide_count(change >> from & (WIDE_LANES >> (WIDE / 4 * 3)));
        if (exact)
            wide_store_first(o + at, packed, count);
        else
            wide_store(o + at, packed);
        at += count;
    }
    return at;
}

// For each eight bits of changes, where insert_by_tables takes each output
// byte from: 0-7 the eighth's bytes, 8-15 their middle bytes; 0x80 and 0x81
// ESC and "B" (from a second lookup); and how many bytes there are.
struct designation_rows {
    alignas(32) unsigned char from[256][32];
    unsigned char count[256];
};

constexpr designation_rows make_designation_rows()
{
    designation_rows t = {};
    for (int c = 0; c < 256; c++) {
        int n = 0;
        for (int k = 0; k < 8; k++) {
            if (c >> k & 1) {
                t.from[c][n++] = 0x80;
                t.from[c][n++] = (unsigned char)(8 + k);
                t.from[c][n++] = 0x81;
            }
            t.from[c][n++] = (unsigned char)k;
        }
        t.count[c] = (unsigned char)n;
        while (n < 32)
            t.from[c][n++] = 0x80;
    }
    return t;
}

constexpr designation_rows designation_table = make_designation_rows();

// ESC and "B" at lanes 0 and 1 of every 16 bytes, for the second lookup.
struct designation_frame {
    alignas(WIDE) unsigned char b[WIDE];
};

constexpr designation_frame make_designation_frame()
{
    designation_frame f = {};
    for (int k = 0; k < WIDE; k += 16) {
        f.b[k] = 0x1B;
        f.b[k + 1] = 0x42;
    }
    return f;
}

// Not const, for the reason that the splat table of wide_bytes.h gives.
designation_frame designation_frames = make_designation_frame();

// One eighth of the block, g, by its row of designation_table: up to 32
// bytes stored at o + at; returns the new at.
template <int g>
inline unsigned insert_eighth(wide bytes, wide middles, wide frame, wide_bitmask change,
                              unsigned char *o, unsigned at)
{
    unsigned bits = (unsigned)(change >> (8 * g)) & 0xFF;
    wide src = wide_eighths<g>(bytes, middles);
    for (unsigned h = 0; h < 32; h += WIDE) {
        wide idx = wide_load(designation_table.from[bits] + h);
        wide out = wide_or(wide_shuffle(src, idx), wide_shuffle(frame, wide_xor(idx, wide_splat(0x80))));
        wide_store(o + at + h, out);
    }
    at += designation_table.count[bits];
    if constexpr (g + 1 < WIDE / 8)
        return insert_eighth<g + 1>(bytes, middles, frame, change, o, at);
    return at;
}

// The designations put in by table lookups (AVX2's pshufb; NEON's tbl
// takes the same rows), one eighth of the block at a time, as SIMD base64
// and yEnc encoders place the bytes that they insert. Stores the block's
// bytes and their designations at o, with up to WIDE_SLACK bytes more
// after them.
//
// Example: the eighth 41 82 A0 42 ... in the ASCII state has changes at
// lanes 1 and 3, bits 0000 1010, whose row begins 00 80 09 81 01 02 80 0B
// 81 03: 41 ESC $ B 24 22 ESC ( B 42.
inline void insert_by_tables(wide bytes, wide middles, wide_bitmask change, unsigned char *o)
{
    insert_eighth<0>(bytes, middles, wide_load(designation_frames.b), change, o, 0);
}

// The designations put in where a block changes script once or twice, as
// where a run of pairs is broken by a line end or a number: the block's
// bytes are stored in pieces, each from its own start, with a designation
// before every piece after the first. Stores the output at o with up to
// WIDE bytes more after it. For the sets that put bytes in by tables, whose
// eighths cost more; compression costs the same for any number of changes,
// and real text's blocks change script anywhere from none to eight times,
// so that a test of the count would go either way.
//
// Example: 82 A0 0A 82 A2 in the kanji state changes at lanes 2 and 3:
// 24 22, then ESC ( B 0A, then ESC $ B 24 24.
inline void insert_few(wide bytes, wide_bitmask change, wide_bitmask pair_start, unsigned char *o)
{
    wide_store(o, bytes);
    unsigned at = wide_first(change);
    if (pair_start >> at & 1)
        put_kanji_shift(o + at);
    else
        put_ascii_shift(o + at);
    wide_store(o + at + 3, wide_from(bytes, at));
    change &= change - 1;
    if (change != 0) {
        unsigned next = wide_first(change);
        if (pair_start >> next & 1)
            put_kanji_shift(o + next + 3);
        else
            put_ascii_shift(o + next + 3);
        wide_store(o + next + 6, wide_from(bytes, next));
    }
}

// How far past its output a block's stores may reach where they need not be
// exact: a block's width (its last piece, or with compression its last
// quarter); with tables, the last eighth's 32 bytes and the eighths that the
// block does not take.
constexpr std::size_t WIDE_SLACK = WIDE_COMPRESSES ? WIDE : WIDE + 32;

// The most units that end within the first `take` lanes: one lane fewer
// where lane `take` is the second byte of a pair.
inline unsigned whole_units(wide_bitmask trail, unsigned take)
{
    return take < WIDE ? take - (unsigned)(trail >> take & 1) : take;
}

// What a block holds, from its lead-class lanes: which lanes are second
// bytes of pairs and which start pairs, how many lanes are taken, which of
// those start a unit of the other script than the unit before them (or than
// the shift state, for lane 0), and the output's length.
struct block_units {
    wide_bitmask trail, pair_start, change;
    unsigned take;
    std::size_t out_len;
    int kanji_mode;  // the shift state before lane 0's unit
};

inline void count_changes(block_units *u)
{
    wide_bitmask taken = u->take == 0 ? 0 : WIDE_LANES >> (WIDE - u->take);
    wide_bitmask before_pair = u->trail << 1 | (wide_bitmask)u->kanji_mode;
    u->change = ~u->trail & (u->pair_start ^ before_pair) & taken;
    u->out_len = u->take + 3 * wide_count(u->change);
}

// All lanes of a block taken.
inline block_units find_units(wide_bitmask lead, wide_bitmask carry, int kanji_mode)
{
    block_units u;
    u.trail = trail_lanes(lead, carry);
    u.pair_start = lead & ~u.trail;
    u.take = WIDE;
    u.kanji_mode = kanji_mode;
    count_changes(&u);
    return u;
}

// Stores the output of the lanes that u takes at o, exactly where `exact`
// and the set compresses, else with up to WIDE_SLACK bytes more after it;
// returns the shift state after them.
inline int write_units(wide v, wide next, wide_mask lead_mask, const block_units *u, unsigned char *o,
                       bool exact)
{
    wide_mask second = wide_mask_of(u->trail);
    wide_mask starts_pair = wide_mask_and_not(lead_mask, second);
    wide bytes = block_bytes(v, next, starts_pair, second);
    if (!WIDE_COMPRESSES && !exact && wide_count(u->change) <= 2) {
        if (u->change == 0)
            wide_store(o, bytes);
        else
            insert_few(bytes, u->change, u->pair_start, o);
    } else if constexpr (WIDE_COMPRESSES) {
        if (u->take < WIDE)
            bytes = wide_keep(wide_mask_of(WIDE_LANES >> (WIDE - u->take)), bytes);
        wide middles = wide_select(starts_pair, wide_splat(0x24), wide_splat(0x28));
        insert_by_compression(bytes, wide_keep(wide_mask_of(u->change), middles), u->change, u->take, o,
                              exact);
    } else if (u->change == 0) {
        wide_store(o, bytes);
    } else {
        wide middles = wide_select(starts_pair, wide_splat(0x24), wide_splat(0x28));
        insert_by_tables(bytes, middles, u->change, o);
    }
    return (int)(u->trail >> (u->take - 1) & 1);
}

// A block near the end of either buffer, from a unit start: its whole
// units, but no more than the two buffers allow (see convert_runs.h). The
// read that follows the last one in the unit path must find its bytes before
// in_end, so the block is loaded only as far as in_end; their output must
// fit before out_end, so it goes through a buffer of our own unless stores
// can be exact. Returns false, having taken nothing, where not one unit may
// go.
inline bool convert_edge_block(const unsigned char **pp, unsigned char **op, int *kanji_mode,
                               const unsigned char *in_end, unsigned char *out_end)
{
    const unsigned char *p = *pp;
    unsigned char *o = *op;
    std::size_t avail = (std::size_t)(in_end - p), room = (std::size_t)(out_end - o);
    if (avail < 3 || room == 0)
        return false;
    unsigned limit = avail - 2 < (std::size_t)WIDE ? (unsigned)avail - 2 : (unsigned)WIDE;
    wide v = wide_load_first(p, limit + 2 < (unsigned)WIDE ? limit + 2 : (unsigned)WIDE);
    wide next = wide_load_first(p + 1, limit + 1 < (unsigned)WIDE ? limit + 1 : (unsigned)WIDE);
    wide_mask lead_mask = lead_lanes(v);
    block_units u = find_units(wide_bits(lead_mask), 0, *kanji_mode);
    // Whole units: a pair in the last lane is left out, and the lane after
    // the last one that the input allows must start a unit.
    u.take = WIDE - (unsigned)(u.pair_start >> (WIDE - 1));
    if (u.take > limit)
        u.take = whole_units(u.trail, limit);
    count_changes(&u);
    // No more units than bytes of room, then as many fewer as the
    // designations overflow by: a unit fewer is at least a byte less output.
    if (u.out_len > room && u.take > room) {
        u.take = whole_units(u.trail, (unsigned)room);
        count_changes(&u);
    }
    if (u.out_len > room) {
        std::size_t over = u.out_len - room;
        u.take = whole_units(u.trail, over < u.take ? u.take - (unsigned)over : 0);
        count_changes(&u);
    }
    if (u.take == 0)
        return false;
    unsigned char spare[5 * WIDE + 32];
    unsigned char *to = WIDE_COMPRESSES ? o : spare;
    *kanji_mode = write_units(v, next, lead_mask, &u, to, true);
    if (to != o)
        std::memcpy(o, to, u.out_len);
    *pp = p + u.take;
    *op = o + u.out_len;
    return true;
}

// Units from *pp to *op, a block at a time, for as long as they may go, in
// one of two ways. While the runs of each script are a block or longer (long
// ASCII lines, prose), the runs' own loops take them: a block of single
// bytes, or of pairs, up to the first unit of the other kind, then the
// designation, as the unit path does it one unit at a time; a change of
// script every block or so costs a branch that goes the other way, but
// little else. After two short runs in a row (text that changes script every
// few bytes), whole blocks go in the block step, each block WIDE bytes on
// from the last whatever its units, so that no block waits for the one
// before it to be sorted: a pair that starts in a block's last lane is
// finished by the next (the carry), its designation and first JIS byte
// going out with the one block and its second JIS byte with the other. Two
// blocks in a row without a change of script hand back to the runs' loops,
// from the start of the pair carried, if any (stored already, and stored
// again the same): on text shaped like real text (dictionary entries,
// manual pages), whose ASCII stretches often fill a block, handing back at
// the first quiet stretch cost more in branches going the other way than
// the runs' loops saved. Where the blocks stop, the units go on from a unit
// start, in blocks that keep to the buffers' ends. The count of short runs
// goes on from one call to the next (*short_runs_so_far), so that text of
// short runs stays in the block step across refills and write-outs. The
// count of quiet blocks is each call's own, from 0, and a hand back does
// not start it again: the block step, entered again in the same call,
// hands back only after a block with a change of script and then two
// without. Counting anew at each hand back, and from one call to the next,
// left the block step more often on text that comes back to it, and was
// as fast or up to 5 % slower side by side (edict 1.05, mixed 1.03).
inline void convert_blocks(const unsigned char **pp, unsigned char **op, int *kanji_mode,
                           unsigned *short_runs_so_far, const unsigned char *in_end,
                           unsigned char *out_end)
{
    const unsigned char *p = *pp;
    unsigned char *o = *op;
    int mode = *kanji_mode;          // the shift state before lane 0's unit, without a carry
    wide_bitmask carry = 0;          // lane 0 is the second byte of a pair begun before
    wide_bitmask last_trail = 0;     // with a carry: the block before's second bytes
    wide_bitmask last_change = 0;    // and changes of script
    unsigned short_runs = *short_runs_so_far;  // runs in a row shorter than a block
    unsigned quiet = 0;              // blocks in a row without a change of script, in this
                                     // call (see above)
    // (The output's end may be null, before its buffer is set up.)
    auto whole_block_in = [&] { return (std::uintptr_t)p + WIDE + 2 <= (std::uintptr_t)in_end; };
    auto room_for = [&](std::size_t n) { return (std::uintptr_t)o + n <= (std::uintptr_t)out_end; };
    while (whole_block_in()) {
        if (short_runs < 2) {
            // A designation goes out only with room for the unit it opens.
            if (!room_for(WIDE + 3))
                break;
            const unsigned char *start = p;
            if (!mode) {
                unsigned n;
                do {
                    n = ascii_block(p, o);
                    p += n;
                    o += n;
                } while (n == WIDE && whole_block_in() && room_for(WIDE + 3));
                if (n == WIDE)
                    continue;
                put_kanji_shift(o);
            } else {
                unsigned n;
                do {
                    n = kanji_block(p, o);
                    p += 2 * n;
                    o += 2 * n;
                } while (n == WIDE / 2 && whole_block_in() && room_for(WIDE + 3));
                if (n == WIDE / 2)
                    continue;
                put_ascii_shift(o);
            }
            o += 3;
            mode ^= 1;
            short_runs = p - start < WIDE ? short_runs + 1 : 0;
            continue;
        }
        wide v = wide_load(p);
        wide_mask lead_mask = lead_lanes(v);
        block_units u = find_units(wide_bits(lead_mask), carry, mode);
        if ((std::uintptr_t)o + u.out_len + WIDE_SLACK > (std::uintptr_t)out_end)
            break;
        mode = write_units(v, wide_load(p + 1), lead_mask, &u, o, false);
        carry = u.pair_start >> (WIDE - 1);
        last_trail = u.trail;
        last_change = u.change;
        p += WIDE;
        o += u.out_len;
        quiet = u.change == 0 ? quiet + 1 : 0;
        if (quiet == 2)
            short_runs = 0;
        if (carry && !short_runs) {
            p -= 1;
            o -= 1 + 3 * (std::size_t)(last_change >> (WIDE - 1));
            mode = (int)(last_trail >> (WIDE - 2) & 1);
            carry = 0;
        }
    }
    if (carry) {
        p -= 1;
        o -= 1 + 3 * (std::size_t)(last_change >> (WIDE - 1));
        mode = (int)(last_trail >> (WIDE - 2) & 1);
    }
    while (convert_edge_block(&p, &o, &mode, in_end, out_end)) {
    }
    *pp = p;
    *op = o;
    *kanji_mode = mode;
    *short_runs_so_far = short_runs;
}

}  // namespace
