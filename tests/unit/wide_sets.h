// The instruction sets of the bulk path that this build can take on this
// processor, each with the value of wide_avx2_declined that chooses it: the
// build's own set always (SSE2 on x86-64, NEON on 64-bit ARM, the plain
// blocks elsewhere), and AVX2 only where it is built and the processor has
// it, so that no set is run twice under another's name.
#pragma once

#include <vector>

#include "textio/wide_bytes.h"

#define WIDE_SET_NAME_OF(set) #set
#define WIDE_SET_NAME(set) WIDE_SET_NAME_OF(set)

struct wide_set_choice {
    const char *name;
    bool declined;
};

inline std::vector<wide_set_choice> wide_set_choices()
{
    std::vector<wide_set_choice> sets = {{WIDE_SET_NAME(WIDE_SET), true}};
    wide_avx2_declined = false;
    if (WIDE_AVX2_BUILT && wide_avx2_usable())
        sets.push_back({"wide_avx2", false});
    return sets;
}
