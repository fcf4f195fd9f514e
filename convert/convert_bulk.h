// The bulk path: the converter of convert_stream.h for buffered streams,
// where whole runs go through convert_runs between the requests.
//
// The shift state is a variable here, not a place in the code: the loop
// converts as many units as it may in bulk, then one unit as the unit path
// does (the unit that makes a refill or write-out, or one of the few near a
// buffer's end), and so on. Both paths make the same reads and writes of
// the same sizes in the same order, so the requests to the system are the
// same, down to a write-out that fails and ends the conversion.
#pragma once

#include <cstddef>
#include <cstdint>

#include "convert/runs_choice.h"
#include "convert/convert_stream.h"
#include "textio/text_stream.h"

// One unit, written and its next bytes read as in the unit path's loops.
// Returns how many bytes the window holds then, or OUTPUT_GONE.
template <typename Cursor>
inline std::size_t convert_one_unit(Cursor *in, Cursor *out, unsigned char *pair, int *kanji_mode)
{
    unsigned char single = unit_table.single[pair[0]];
    if (single != 0x00) {
        unsigned char unit[4];
        put_ascii_shift(unit);
        unit[3] = single;
        if (*kanji_mode ? text_write(out, unit, 4) < 0 : text_write(out, unit + 3, 1) < 0)
            return OUTPUT_GONE;
        *kanji_mode = 0;
        pair[0] = pair[1];
        return 1 + text_read(in, pair + 1, 1);
    }
    unsigned char unit[5];
    put_kanji_shift(unit);
    pair_unit_bytes(pair[0], pair[1], unit + 3);
    if (*kanji_mode ? text_write(out, unit + 3, 2) < 0 : text_write(out, unit, 5) < 0)
        return OUTPUT_GONE;
    *kanji_mode = 1;
    return text_read(in, pair, 2);
}

// The window is always the last two bytes read; once both lie in the input
// buffer, the next unit can start from the buffer itself.
template <typename Cursor>
void convert_stream_bulk(Cursor *in, Cursor *out)
{
    convert_runs_function *convert_runs = chosen_convert_runs();
    unsigned char pair[2] = {0, 0};
    int kanji_mode = 0;
    unsigned short_runs = 0;
    std::size_t have = text_read(in, pair, 2);
    while (have == 2) {
        if ((std::uintptr_t)in->pos >= (std::uintptr_t)in->stream->buf + 2) {
            const unsigned char *start = in->pos - 2;
            run_position r = {start, out->pos, kanji_mode, short_runs};
            convert_runs(&r, in->end, out->end);
            in->pos += r.in - start;
            out->pos = r.out;
            kanji_mode = r.kanji_mode;
            short_runs = r.short_runs;
            pair[0] = r.in[0];
            pair[1] = r.in[1];
        }
        have = convert_one_unit(in, out, pair, &kanji_mode);
    }
    if (have != OUTPUT_GONE)
        finish_window(out, pair, have, kanji_mode);
}
