// The instruction sets of the bulk path that this build can take on this
// processor, each with the widest set allowed (wide_set_allowed) that
// chooses it: the build's own set always (SSE2 on x86-64, NEON on 64-bit
// ARM, the plain blocks elsewhere), and AVX2 and AVX-512 only where they are
// built and the processor has them, so that no set is run twice under
// another's name.
#pragma once

#include <vector>

#include "textio/wide_bytes.h"

#define WIDE_SET_NAME_OF(set) #set
#define WIDE_SET_NAME(set) WIDE_SET_NAME_OF(set)

struct wide_set_choice {
    const char *name;
    int set;
};

inline std::vector<wide_set_choice> wide_set_choices()
{
    static const char *const names[] = {"wide_plain", "wide_sse2", "wide_avx2", "wide_avx512"};
    std::vector<wide_set_choice> sets = {{WIDE_SET_NAME(WIDE_SET), WIDE_BASELINE}};
    for (int set = WIDE_BASELINE + 1; set <= WIDE_WIDEST_BUILT; set++)
        if (wide_set_runs(set))
            sets.push_back({names[set], set});
    return sets;
}

// The program's own choice again: the widest set of all.
inline void allow_every_wide_set() { wide_set_allowed = WIDE_AVX512; }
