// The build of the wide line-end translations for the widest instruction
// set that this processor has.
#pragma once

#include "textio/line_ends_wide.h"

inline void join_line_ends_in_blocks(unsigned char *b, std::size_t n, std::size_t *i, std::size_t *j)
{
    if constexpr (WIDE_AVX2_BUILT) {
        if (wide_avx2_usable())
            return wide_avx2::join_line_ends_wide(b, n, i, j);
    }
    WIDE_SET::join_line_ends_wide(b, n, i, j);
}

inline void expand_line_ends_in_blocks(const unsigned char *p, std::size_t n, std::size_t *i,
                                       unsigned char *out, std::size_t *j)
{
    if constexpr (WIDE_AVX2_BUILT) {
        if (wide_avx2_usable())
            return wide_avx2::expand_line_ends_wide(p, n, i, out, j);
    }
    WIDE_SET::expand_line_ends_wide(p, n, i, out, j);
}
