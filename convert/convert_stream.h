// Shift_JIS in, 7-bit JIS out, one pass with a two-byte window.
//
// The window holds the next one or two input bytes, and `have` counts them:
// fewer than two only once the input has ended. A NUL is taken as a space
// (the tables look it up as one), alone and after a lead byte alike. Each
// pass forms one unit, writes it with a single text_write and consumes one
// or two bytes:
//
//   single byte, ASCII state   the byte                      (1)
//   single byte, kanji state   ESC ( B, the byte             (4)
//   pair, kanji state          the two JIS bytes             (2)
//   pair, ASCII state          ESC $ B, the two JIS bytes    (5)
//
// When a unit takes only the first byte, the second moves up (carry) and
// just one byte is read next. At the end an open kanji run is closed with
// ESC ( B, so the output always ends in ASCII.
//
// The window is kept full in a tight loop, where each byte is sorted with
// one table lookup and each unit goes out with one write of a fixed length;
// the end of the input, where the window runs short, is finished apart.
//
// A write that reports failure (only a write-out to the system can) ends
// the conversion on the spot: nothing more is read or written, so the
// output holds a prefix of the text and an endless input is not read on
// for a reader that has gone. The check sits after each write, but only the
// slow path of a write can fail, so the fast path never tests it.
//
// Written over the stream type so the tests can watch every request; the
// program itself uses the text_stream instance in convert_text.cpp.
#pragma once

#include <cstddef>

#include "designation.h"
#include "unit_tables.h"

// Not a count of window bytes: the output has failed and the conversion ends
// without another read or write.
enum : std::size_t { OUTPUT_GONE = 3 };

// The end of the input: the window holds `have` bytes, 0 or 1. A last
// single byte is written, and no read follows it: the end is already in
// the window, and a console would wait for another line only to drop it.
// A last lead byte is dropped. An open kanji run is closed.
template <typename Out>
void finish_window(Out *out, const unsigned char *pair, std::size_t have, int kanji_mode)
{
    unsigned char unit[4];
    std::size_t len = 0;
    if (have == 1 && unit_table.single[pair[0]] != 0x00) {
        if (kanji_mode) {
            put_ascii_shift(unit);
            len = 3;
        }
        unit[len++] = unit_table.single[pair[0]];
        if (text_write(out, unit, len) < 0)
            return;
        kanji_mode = 0;
    }
    if (kanji_mode) {
        put_ascii_shift(unit);
        text_write(out, unit, 3);
    }
}

// Writes single-byte units until a lead byte comes first in the window.
// Returns how many bytes the window holds then: 2, or 1 when the input has
// ended; OUTPUT_GONE when a write failed.
template <typename In, typename Out>
inline std::size_t ascii_run(In *in, Out *out, unsigned char *pair)
{
    unsigned char single;
    while ((single = unit_table.single[pair[0]]) != 0x00) {
        unsigned char unit[1] = {single};
        if (text_write(out, unit, 1) < 0)
            return OUTPUT_GONE;
        pair[0] = pair[1];  // the second byte moves up: carry
        if (text_read(in, pair + 1, 1) < 1)
            return 1;
    }
    return 2;
}

// Writes pair units, in the kanji state, until a single byte comes first in
// the window. Returns how many bytes the window holds then: 2, or fewer when
// the input has ended; OUTPUT_GONE when a write failed.
template <typename In, typename Out>
inline std::size_t kanji_run(In *in, Out *out, unsigned char *pair)
{
    while (unit_table.single[pair[0]] == 0x00) {
        unsigned char unit[2];
        pair_unit_bytes(pair[0], pair[1], unit);
        if (text_write(out, unit, 2) < 0)
            return OUTPUT_GONE;
        std::size_t got = text_read(in, pair, 2);
        if (got < 2)
            return got;
    }
    return 2;
}

// The shift state is where the loop is: in the ASCII run or the kanji run,
// with the designations on the way from one to the other.
template <typename In, typename Out>
void convert_stream(In *in, Out *out)
{
    unsigned char pair[2] = {0, 0};
    int kanji_mode = 0;
    std::size_t have = text_read(in, pair, 2);
    while (have == 2) {
        have = ascii_run(in, out, pair);
        if (have != 2)
            break;
        unsigned char opening[5];
        put_kanji_shift(opening);
        pair_unit_bytes(pair[0], pair[1], opening + 3);
        if (text_write(out, opening, 5) < 0)
            return;
        kanji_mode = 1;
        have = text_read(in, pair, 2);
        if (have < 2)
            break;
        have = kanji_run(in, out, pair);
        if (have != 2)
            break;
        unsigned char closing[4];
        put_ascii_shift(closing);
        closing[3] = unit_table.single[pair[0]];
        if (text_write(out, closing, 4) < 0)
            return;
        kanji_mode = 0;
        pair[0] = pair[1];
        have = 1 + text_read(in, pair + 1, 1);
    }
    if (have != OUTPUT_GONE)
        finish_window(out, pair, have, kanji_mode);
}
