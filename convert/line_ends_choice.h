// The build of the wide line-end translations for the widest instruction
// set that this processor has.
#pragma once

#include "convert/line_ends_wide.h"

struct line_end_functions {
    void (*join)(const unsigned char *src, std::size_t n, std::size_t *i, unsigned char *dst,
                 std::size_t *j);
    void (*expand)(const unsigned char *p, std::size_t n, std::size_t *i, unsigned char *out,
                   std::size_t *j);
};

inline line_end_functions chosen_line_ends()
{
    int set = wide_set_chosen();
    if constexpr (WIDE_WIDEST_BUILT >= WIDE_AVX512) {
        if (set == WIDE_AVX512)
            return {wide_avx512::join_line_ends_wide, wide_avx512::expand_line_ends_wide};
    }
    if constexpr (WIDE_WIDEST_BUILT >= WIDE_AVX2) {
        if (set == WIDE_AVX2)
            return {wide_avx2::join_line_ends_wide, wide_avx2::expand_line_ends_wide};
    }
    return {WIDE_SET::join_line_ends_wide, WIDE_SET::expand_line_ends_wide};
}

inline void join_line_ends_in_blocks(const unsigned char *src, std::size_t n, std::size_t *i,
                                     unsigned char *dst, std::size_t *j)
{
    chosen_line_ends().join(src, n, i, dst, j);
}

inline void expand_line_ends_in_blocks(const unsigned char *p, std::size_t n, std::size_t *i,
                                       unsigned char *out, std::size_t *j)
{
    chosen_line_ends().expand(p, n, i, out, j);
}
