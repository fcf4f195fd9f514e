// The line-end translations WIDE bytes at a time: the start of a buffered
// stream's refill or write-out, and of the library's blocks. Each stops
// short of the end, where its block would reach past the bytes it may look
// at, and leaves the rest to the plain translation in line_ends.cpp, which
// carries on from where it stopped.
//
// Compiled once for each instruction set of wide_bytes.h that the build
// has; line_ends_choice.h picks the build for this processor.
#pragma once

#include <cstddef>

#include "cpu/wide_bytes.h"

namespace wide_avx512 {
void join_line_ends_wide(const unsigned char *src, std::size_t n, std::size_t *i, unsigned char *dst,
                         std::size_t *j);
void expand_line_ends_wide(const unsigned char *p, std::size_t n, std::size_t *i,
                           unsigned char *out, std::size_t *j);
}
namespace wide_avx2 {
void join_line_ends_wide(const unsigned char *src, std::size_t n, std::size_t *i, unsigned char *dst,
                         std::size_t *j);
void expand_line_ends_wide(const unsigned char *p, std::size_t n, std::size_t *i,
                           unsigned char *out, std::size_t *j);
}

namespace WIDE_SET {

// Reading, CR LF as LF: over src[*i..n), raw bytes with no 0x1A among
// them, the translated bytes going to dst[*j..], where *j <= *i; dst may be
// src (in place), and otherwise has room for n bytes. A CR is decided here
// only when the byte after it is in src too, so a CR at the very end is
// left to the plain loop. Advances *i and *j.
void join_line_ends_wide(const unsigned char *src, std::size_t n, std::size_t *i, unsigned char *dst,
                         std::size_t *j);

// Writing, LF as CR LF: from p[*i..n) to out[*j..], where out has room for
// twice n bytes and WIDE more. Advances *i and *j.
void expand_line_ends_wide(const unsigned char *p, std::size_t n, std::size_t *i,
                           unsigned char *out, std::size_t *j);

}  // namespace WIDE_SET
