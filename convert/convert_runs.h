// The bulk path's core: whole runs of units converted straight from one
// stream's buffer into the other's, WIDE bytes at a time, for as long as no
// system request can come. It gives the bytes that the units of
// convert_stream.h give, unit for unit; only the way there differs.
//
// A unit may be converted here when its output fits in the room left
// before the output buffer's end (so no write-out is due), and the read
// that follows it in the unit path still finds its bytes in the input
// buffer (so no refill is due). The first unit that fails either test is
// left to the unit path, which makes the request exactly where it always
// does.
//
// This file is compiled once for each instruction set of wide_bytes.h that
// the build has, and includes only headers of plain byte functions, so that
// nothing it shares with other files is built with another set's
// instructions.
#pragma once

#include "cpu/wide_bytes.h"

// Where a stretch of bulk conversion stands: the next unit starts at `in`
// (its window is in[0], in[1]), the next output byte goes to `out`.
struct run_position {
    const unsigned char *in;
    unsigned char *out;
    int kanji_mode;
    unsigned short_runs;  // the block step's count of short runs in a row, kept
                          // from one stretch to the next
};

// Converts units from r->in while they may (see above): in_end is the end of
// the input buffer, out_end of the output buffer's room. The unit at r->in
// must have its window before in_end.
namespace wide_avx512 {
void convert_runs(run_position *r, const unsigned char *in_end, unsigned char *out_end);
}
namespace wide_avx2 {
void convert_runs(run_position *r, const unsigned char *in_end, unsigned char *out_end);
}
namespace WIDE_SET {
void convert_runs(run_position *r, const unsigned char *in_end, unsigned char *out_end);
}
