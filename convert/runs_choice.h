// The build of convert_runs for the widest instruction set that this
// processor has.
#pragma once

#include "convert/convert_runs.h"

typedef void convert_runs_function(run_position *, const unsigned char *, unsigned char *);

inline convert_runs_function *chosen_convert_runs()
{
    int set = wide_set_chosen();
    if constexpr (WIDE_WIDEST_BUILT >= WIDE_AVX512) {
        if (set == WIDE_AVX512)
            return wide_avx512::convert_runs;
    }
    if constexpr (WIDE_WIDEST_BUILT >= WIDE_AVX2) {
        if (set == WIDE_AVX2)
            return wide_avx2::convert_runs;
    }
    return WIDE_SET::convert_runs;
}
