// Shift_JIS in, 7-bit JIS out, one pass with a two-byte window.
//
// The window holds the next one or two input bytes; 0x00 in it marks "no
// byte here" (the input has ended), which is why a real NUL is read as a
// space. Each pass forms one unit, writes it with a single text_write and
// consumes one or two bytes:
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
// Written over the stream type so the tests can watch every request; the
// program itself uses the text_stream instance in convert_stream.cpp.
#pragma once

#include <cstddef>

#include "byte_class.h"
#include "designation.h"
#include "pair_mapping.h"

// Reads into p[0] and p[1] with the request sizes the window needs: two
// bytes normally, one when the second byte has moved up.
template <typename In>
inline void fill_window(In *in, unsigned char *pair, int carry)
{
    if (carry) {
        pair[0] = pair[1];
        if (text_read(in, pair + 1, 1) < 1)
            pair[1] = 0x00;
        else if (pair[1] == 0x00)
            pair[1] = 0x20;
        return;
    }
    std::size_t got = text_read(in, pair, 2);
    for (std::size_t i = 0; i < 2; i++) {
        if (i >= got)
            pair[i] = 0x00;
        else if (pair[i] == 0x00)
            pair[i] = 0x20;
    }
}

template <typename In, typename Out>
void convert_stream(In *in, Out *out)
{
    unsigned char pair[2] = {0, 0};
    unsigned char unit_buf[5];
    int carry = 0;
    int kanji_mode = 0;

    for (;;) {
        fill_window(in, pair, carry);
        if (pair[0] == 0x00)
            break;
        std::size_t len = 0;
        if (is_sjis_lead(pair[0])) {
            if (!is_sjis_trail(pair[1])) {
                if (pair[1] == 0x00)
                    break;  // a lead byte with nothing after it is dropped
                pair[1] = 0x40;
            }
            if (!kanji_mode) {
                put_kanji_shift(unit_buf);
                len = 3;
            }
            sjis_pair_to_jis(pair, unit_buf + len);
            len += 2;
            kanji_mode = 1;
            carry = 0;
        } else {
            if (kanji_mode) {
                put_ascii_shift(unit_buf);
                len = 3;
            }
            unit_buf[len++] = is_halfwidth_kana(pair[0]) ? 0x3F : pair[0];
            kanji_mode = 0;
            carry = 1;
        }
        text_write(out, unit_buf, len);
    }
    if (kanji_mode) {
        put_ascii_shift(unit_buf);
        text_write(out, unit_buf, 3);
    }
}
