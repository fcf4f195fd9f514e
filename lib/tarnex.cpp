// The library's C interface over the program's converter (convert/).
//
// A stream's state is a few bytes in the caller's memory: the shift state,
// a lead byte waiting for the byte after it, a CR waiting to see whether an
// LF follows, and the output of a unit that did not fit in the room given.
// A call takes the input in two ways:
//
//   in bulk      from a unit start with nothing held, up to 2048 bytes at a
//                time: CR LF joined into a buffer of ours, the units
//                converted by the program's wide runs (convert_runs), LF
//                expanded into the caller's room; only as much as surely
//                fits, so that nothing is left over
//   byte by byte where anything is held, where the room or the input is
//                short, and at the end of the text: each byte read as the
//                program's streams read it, each unit written through the
//                state's few bytes of pending output
//
// Both give each unit's bytes as convert_stream.h does, so any cutting of
// the input and any room give the program's output.
#include "lib/tarnex.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "convert/designation.h"
#include "convert/line_ends.h"
#include "convert/runs_choice.h"
#include "convert/unit_tables.h"
#include "cpu/wide_bytes.h"

namespace {

enum : unsigned char { LF = 0x0A, CR = 0x0D, END_BYTE = 0x1A };
enum : unsigned char { IN_TEXT, ENDING, DONE };  // phases
constexpr std::uint32_t STATE_MAGIC = 0x584E5254;  // "TRNX"
constexpr unsigned ALL_FLAGS = TARNEX_BINARY;

struct state {
    std::uint32_t magic;
    std::uint32_t short_runs;  // the wide runs' count, kept from one call to the next
    unsigned char flags;
    unsigned char kanji_mode;
    unsigned char lead;     // a lead byte read, waiting for the byte after it; 0 for none
    unsigned char held_cr;  // a CR read, waiting for the byte after it
    unsigned char phase;
    unsigned char pending_at, pending_len;
    // A step's units: a CR decided by the byte after it, then that byte,
    // each with a designation and an LF as CR LF (5 + 5); or the end.
    unsigned char pending[12];
};
static_assert(sizeof(state) <= sizeof(tarnex_stream), "the state outgrew its room in tarnex_stream");

// Every field in its range, so that no value of the caller's memory can
// take the code below out of its buffers.
bool state_valid(const state *st)
{
    return st->magic == STATE_MAGIC && st->flags <= ALL_FLAGS && st->kanji_mode <= 1 &&
           (st->lead == 0 || unit_table.single[st->lead] == 0) && st->held_cr <= 1 &&
           st->phase <= DONE && st->pending_at <= st->pending_len &&
           st->pending_len <= sizeof st->pending;
}

struct job {
    const unsigned char *in, *in_end;
    unsigned char *out, *out_end;
};

// TARNEX_SET caps the instruction set, read by the first call that asks for
// one; the threads that start together all read it and store the same cap,
// and the release and acquire pair makes it seen before the flag.
std::atomic<int> set_cap_read{0};

convert_runs_function *chosen_runs()
{
    if (!set_cap_read.load(std::memory_order_acquire)) {
        wide_set_cap(std::getenv("TARNEX_SET"));
        set_cap_read.store(1, std::memory_order_release);
    }
    return chosen_convert_runs();
}

// A unit's bytes at o, with its designation where the script changes;
// return the end. A single byte is the table's (a space for NUL, "?" for
// half-width katakana).
unsigned char *put_single(unsigned char *o, unsigned char single, unsigned char *kanji_mode)
{
    if (*kanji_mode) {
        put_ascii_shift(o);
        o += 3;
        *kanji_mode = 0;
    }
    *o++ = single;
    return o;
}

unsigned char *put_pair(unsigned char *o, unsigned char a, unsigned char b, unsigned char *kanji_mode)
{
    if (!*kanji_mode) {
        put_kanji_shift(o);
        o += 3;
        *kanji_mode = 1;
    }
    pair_unit_bytes(a, b, o);
    return o + 2;
}

// Byte by byte. ---------------------------------------------------------

unsigned char *pending_end(state *st) { return st->pending + st->pending_len; }

// One byte as the converter receives it (after CR LF is joined): a unit
// into the pending output, or a lead byte held for the next.
void take(state *st, unsigned char c)
{
    unsigned char *o = pending_end(st);
    if (st->lead) {
        o = put_pair(o, st->lead, c, &st->kanji_mode);
        st->lead = 0;
    } else if (unit_table.single[c] == 0) {
        st->lead = c;
    } else {
        o = put_single(o, unit_table.single[c], &st->kanji_mode);
        if (o[-1] == LF && !(st->flags & TARNEX_KEEP_LF)) {
            o[-1] = CR;
            *o++ = LF;
        }
    }
    st->pending_len = (unsigned char)(o - st->pending);
}

// The end of the text: a CR still held stays a CR, a lead byte with nothing
// after it is dropped, an open kanji run is closed.
void end_text(state *st)
{
    if (st->held_cr) {
        st->held_cr = 0;
        take(st, CR);
    }
    st->lead = 0;
    if (st->kanji_mode) {
        put_ascii_shift(pending_end(st));
        st->pending_len += 3;
        st->kanji_mode = 0;
    }
    st->phase = ENDING;
}

// One byte of input as the program's streams read it. A 0x1A is not used:
// the text ends before it.
void step(state *st, job *j)
{
    unsigned char b = *j->in;
    if (b == END_BYTE && !(st->flags & TARNEX_KEEP_1A)) {
        end_text(st);
        return;
    }
    j->in++;
    if (!(st->flags & TARNEX_KEEP_CR_LF)) {
        if (st->held_cr) {
            st->held_cr = 0;
            if (b == LF) {
                take(st, LF);
                return;
            }
            take(st, CR);
        }
        if (b == CR) {
            st->held_cr = 1;
            return;
        }
    }
    take(st, b);
}

// Moves what the pending output can into the room; true when all of it did.
bool drain(state *st, job *j)
{
    std::size_t left = (std::size_t)(st->pending_len - st->pending_at);
    std::size_t room = (std::size_t)(j->out_end - j->out);
    std::size_t n = left < room ? left : room;
    if (n) {
        std::memcpy(j->out, st->pending + st->pending_at, n);
        j->out += n;
    }
    st->pending_at = (unsigned char)(st->pending_at + n);
    if (n < left)
        return false;
    st->pending_at = st->pending_len = 0;
    return true;
}

// In bulk. --------------------------------------------------------------

constexpr std::size_t BULK_BLOCK = 2048, BULK_LEAST = 16;

// Units one at a time from *pp while they are whole before `end` (a lead
// byte there waits for the byte after it) and their output fits before
// o_end: those that the wide runs leave near the ends.
void convert_units(const unsigned char **pp, const unsigned char *end, unsigned char **op,
                   const unsigned char *o_end, unsigned char *kanji_mode)
{
    const unsigned char *p = *pp;
    unsigned char *o = *op;
    while (p < end) {
        unsigned char single = unit_table.single[*p];
        std::size_t room = (std::size_t)(o_end - o);
        if (single) {
            if (room < (*kanji_mode ? 4u : 1u))
                break;
            o = put_single(o, single, kanji_mode);
            p++;
        } else {
            if (end - p < 2 || room < (*kanji_mode ? 2u : 5u))
                break;
            o = put_pair(o, p[0], p[1], kanji_mode);
            p += 2;
        }
    }
    *pp = p;
    *op = o;
}

// Where the raw bytes of a block stand once `back` of its joined bytes
// are left: from its end, an LF with a CR before it was one pair.
const unsigned char *raw_position(const unsigned char *raw, const unsigned char *raw_end, std::size_t back)
{
    const unsigned char *p = raw_end;
    for (; back > 0; back--)
        p -= p - raw >= 2 && p[-1] == LF && p[-2] == CR ? 2 : 1;
    return p;
}

// Converts a block of whole units from the input, from a unit start with
// nothing held or pending. Returns false, having taken nothing, where not
// one unit could go: the caller then goes byte by byte.
//
// Its size is chosen so that the output surely fits: with LF as CR LF, the
// units' output may have room - (bytes joined), since no more LFs than
// that can come out of them; without, the runs keep to the room as they
// stand.
bool convert_block(state *st, job *j)
{
    std::size_t avail = (std::size_t)(j->in_end - j->in), room = (std::size_t)(j->out_end - j->out);
    if (avail < BULK_LEAST || room < BULK_LEAST)
        return false;
    const bool join = !(st->flags & TARNEX_KEEP_CR_LF), expand = !(st->flags & TARNEX_KEEP_LF);
    std::size_t n = avail;
    if (join || expand)
        n = n < BULK_BLOCK ? n : BULK_BLOCK;
    if (expand)
        n = n < room / 2 ? n : room / 2;
    bool cut = false;
    if (!(st->flags & TARNEX_KEEP_1A)) {
        const void *end_byte = std::memchr(j->in, END_BYTE, n);
        if (end_byte) {
            n = (std::size_t)((const unsigned char *)end_byte - j->in);
            cut = true;
        }
    }
    const unsigned char *raw_end = j->in + n;
    unsigned char joined[BULK_BLOCK];
    const unsigned char *text = j->in;
    std::size_t t = n;
    if (join) {
        std::size_t used;
        t = join_line_ends(j->in, n, joined, &used, true);
        if (used < n) {
            if (cut)
                joined[t++] = CR;  // the 0x1A after it settles it
            else
                raw_end--;  // the byte after it is not in this block
        }
        text = joined;
    }

    unsigned char converted[2 * BULK_BLOCK];
    unsigned char *o = expand ? converted : j->out;
    const unsigned char *o_end = j->out_end;
    if (expand) {
        std::size_t most = room - t < sizeof converted ? room - t : sizeof converted;
        o_end = converted + most;
    }
    run_position r = {text, o, st->kanji_mode, st->short_runs};
    if (t >= 2)
        chosen_runs()(&r, text + t, (unsigned char *)o_end);
    const unsigned char *p = r.in;
    unsigned char *q = r.out;
    unsigned char kanji_mode = (unsigned char)r.kanji_mode;
    convert_units(&p, text + t, &q, o_end, &kanji_mode);
    if (p == text)
        return false;
    st->kanji_mode = kanji_mode;
    st->short_runs = r.short_runs;
    j->in = !join ? p : raw_position(j->in, raw_end, (std::size_t)(text + t - p));

    if (expand) {
        std::size_t c = (std::size_t)(q - converted);
        const void *lf = std::memchr(converted, LF, c);
        if (!lf) {
            std::memcpy(j->out, converted, c);
            j->out += c;
        } else {
            // The wide blocks store past their output, where the room allows.
            bool wide = room >= 2 * c + WIDE_MOST;
            j->out += expand_line_ends(converted, c, (const unsigned char *)lf, j->out, wide);
        }
    } else {
        j->out = q;
    }
    return true;
}

int convert(state *st, job *j, bool last)
{
    for (;;) {
        if (!drain(st, j))
            return TARNEX_OUTPUT_FULL;
        if (st->phase == ENDING) {
            st->phase = DONE;
            return TARNEX_DONE;
        }
        if (j->in == j->in_end) {
            if (!last)
                return TARNEX_INPUT_EMPTY;
            end_text(st);
            continue;
        }
        if (!st->lead && !st->held_cr && convert_block(st, j))
            continue;
        step(st, j);
    }
}

}  // namespace

extern "C" {

const char *tarnex_version(void) { return TARNEX_VERSION; }

int tarnex_init(tarnex_stream *s, unsigned flags)
{
    if (!s)
        return TARNEX_ERROR_NULL;
    if (flags & ~ALL_FLAGS)
        return TARNEX_ERROR_FLAGS;
    state st = {};
    st.magic = STATE_MAGIC;
    st.flags = (unsigned char)flags;
    std::memset(s, 0, sizeof *s);
    std::memcpy(s, &st, sizeof st);
    return 0;
}

int tarnex_convert(tarnex_stream *s, const void *in, size_t *in_len, void *out, size_t *out_len, int last)
{
    std::size_t in_n = in_len ? *in_len : 0, out_n = out_len ? *out_len : 0;
    if (in_len)
        *in_len = 0;
    if (out_len)
        *out_len = 0;
    if (!s || !in_len || !out_len || (!in && in_n) || (!out && out_n))
        return TARNEX_ERROR_NULL;
    // The state is copied in and out rather than used where it lies: the
    // caller's memory is declared as other types, and the copy in registers
    // is what the loops want anyway.
    state st;
    std::memcpy(&st, s, sizeof st);
    if (!state_valid(&st))
        return TARNEX_ERROR_STATE;
    if (st.phase == DONE)
        return TARNEX_ERROR_ENDED;
    const unsigned char *from = (const unsigned char *)in;
    unsigned char *to = (unsigned char *)out;
    job j = {from, from + in_n, to, to + out_n};
    int status = convert(&st, &j, last != 0);
    std::memcpy(s, &st, sizeof st);
    *in_len = (std::size_t)(j.in - from);
    *out_len = (std::size_t)(j.out - to);
    return status;
}

int tarnex_convert_all(unsigned flags, const void *in, size_t *in_len, void *out, size_t *out_len)
{
    tarnex_stream s;
    int status = tarnex_init(&s, flags);
    if (status != 0) {
        if (in_len)
            *in_len = 0;
        if (out_len)
            *out_len = 0;
        return status;
    }
    return tarnex_convert(&s, in, in_len, out, out_len, 1);
}

size_t tarnex_max_output(size_t in_len, unsigned flags)
{
    const std::size_t per_three = flags & TARNEX_KEEP_LF ? 9 : 10;
    const std::size_t rests[3] = {0, (std::size_t)(flags & TARNEX_KEEP_LF ? 1 : 2), 8};
    const std::size_t rest = rests[in_len % 3];
    if (in_len / 3 > (SIZE_MAX - rest) / per_three)
        return SIZE_MAX;
    return in_len / 3 * per_three + rest;
}

}  // extern "C"
