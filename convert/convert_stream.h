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
// Written over the stream type so the tests can watch every request; the
// program itself uses the text_stream instance in convert_text.cpp.
#pragma once

#include <cstddef>

#include "designation.h"
#include "unit_tables.h"

// One single-byte unit: the byte c as it is written, after the return to
// ASCII when a kanji run is open.
template <typename Out>
inline void write_single_unit(Out *out, unsigned char c, int kanji_mode)
{
    unsigned char unit[4];
    if (kanji_mode) {
        put_ascii_shift(unit);
        unit[3] = c;
        text_write(out, unit, 4);
    } else {
        unit[0] = c;
        text_write(out, unit, 1);
    }
}

// One pair unit for lead byte a and the byte b after it, after the kanji
// designation when the output is in ASCII.
template <typename Out>
inline void write_pair_unit(Out *out, unsigned char a, unsigned char b, int kanji_mode)
{
    unsigned char unit[5];
    if (kanji_mode) {
        pair_unit_bytes(a, b, unit);
        text_write(out, unit, 2);
    } else {
        put_kanji_shift(unit);
        pair_unit_bytes(a, b, unit + 3);
        text_write(out, unit, 5);
    }
}

// The end of the input: the window holds `have` bytes, 0 or 1. A last
// single byte is written, and the one-byte read that follows any single
// byte is still made, though nothing can come of it; a last lead byte is
// dropped. An open kanji run is closed.
template <typename In, typename Out>
void finish_window(In *in, Out *out, unsigned char *pair, std::size_t have, int kanji_mode)
{
    if (have == 1 && unit_table.single[pair[0]] != 0x00) {
        write_single_unit(out, unit_table.single[pair[0]], kanji_mode);
        kanji_mode = 0;
        text_read(in, pair + 1, 1);
    }
    if (kanji_mode) {
        unsigned char unit[3];
        put_ascii_shift(unit);
        text_write(out, unit, 3);
    }
}

template <typename In, typename Out>
void convert_stream(In *in, Out *out)
{
    unsigned char pair[2];
    int kanji_mode = 0;
    std::size_t have = text_read(in, pair, 2);
    while (have == 2) {
        unsigned char single = unit_table.single[pair[0]];
        if (single == 0x00) {
            write_pair_unit(out, pair[0], pair[1], kanji_mode);
            kanji_mode = 1;
            have = text_read(in, pair, 2);
        } else {
            write_single_unit(out, single, kanji_mode);
            kanji_mode = 0;
            pair[0] = pair[1];  // the second byte moves up: carry
            have = 1 + text_read(in, pair + 1, 1);
        }
    }
    finish_window(in, out, pair, have, kanji_mode);
}
