// The build of the wide line-end translations for the widest instruction
// set that this processor has.
#pragma once

#include "textio/line_ends_wide.h"

typedef void join_function(unsigned char *b, std::size_t n, std::size_t *i, std::size_t *j);
typedef void expand_function(const unsigned char *p, std::size_t n, std::size_t *i,
                             unsigned char *out, std::size_t *j);

inline void join_line_ends_in_blocks(unsigned char *b, std::size_t n, std::size_t *i, std::size_t *j)
{
    int set = wide_set_chosen();
    join_function *join = WIDE_SET::join_line_ends_wide;
    if constexpr (WIDE_WIDEST_BUILT >= WIDE_AVX512) {
        if (set == WIDE_AVX512)
            join = wide_avx512::join_line_ends_wide;
    }
    if constexpr (WIDE_WIDEST_BUILT >= WIDE_AVX2) {
        if (set == WIDE_AVX2)
            join = wide_avx2::join_line_ends_wide;
    }
    join(b, n, i, j);
}

inline void expand_line_ends_in_blocks(const unsigned char *p, std::size_t n, std::size_t *i,
                                       unsigned char *out, std::size_t *j)
{
    int set = wide_set_chosen();
    expand_function *expand = WIDE_SET::expand_line_ends_wide;
    if constexpr (WIDE_WIDEST_BUILT >= WIDE_AVX512) {
        if (set == WIDE_AVX512)
            expand = wide_avx512::expand_line_ends_wide;
    }
    if constexpr (WIDE_WIDEST_BUILT >= WIDE_AVX2) {
        if (set == WIDE_AVX2)
            expand = wide_avx2::expand_line_ends_wide;
    }
    expand(p, n, i, out, j);
}
