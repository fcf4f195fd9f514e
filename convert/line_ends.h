// The text-mode line ends as plain functions over bytes, for the program's
// buffered streams and the library alike:
//
//   reading   CR LF becomes LF; any other CR stays
//   writing   LF becomes CR LF
//
// A CR LF pair is a CR right before an LF, so a CR CR LF reads as CR LF.
// With `wide` the bulk of the bytes goes through the wide blocks of
// line_ends_wide.h in the set that this processor takes, the same bytes
// coming out either way.
#pragma once

#include <cstddef>

// Reading: src[0..n), which holds no 0x1A, to dst, in place where dst is src
// (otherwise dst has room for n bytes). A CR that is src's last byte is left
// undecided, for the byte after it is not known yet: *used says how many
// bytes of src were taken, n or n - 1. Returns the length written.
std::size_t join_line_ends(const unsigned char *src, std::size_t n, unsigned char *dst,
                           std::size_t *used, bool wide);

// Writing: p[0..n) to out, given lf, p's first LF (found by the caller, who
// has looked for one already). out has room for 2 n bytes, and WIDE_MOST
// more with `wide`. Returns the length written.
std::size_t expand_line_ends(const unsigned char *p, std::size_t n, const unsigned char *lf,
                             unsigned char *out, bool wide);
