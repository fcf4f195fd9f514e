// The instruction sets that the bulk path is built in. Each is a program of
// its own, and a test of the bulk path runs in every one of them that this
// processor has, not only in the one the program would take by itself. A
// set that the build gains is one more row of wide_sets.
#pragma once

#include "cpu/wide_bytes.h"

#define WIDE_SET_NAME_OF(set) #set
#define WIDE_SET_NAME(set) WIDE_SET_NAME_OF(set)

struct wide_set_row {
    const char *name;
    // Makes the program take this set; false when the build or the
    // processor lacks it.
    bool (*take)();
};

// The widest set the program may take is capped at `set`; true when that
// is the one taken, the build holding it and the processor running it.
inline bool take_set(int set)
{
    wide_set_allowed = set;
    return wide_set_chosen() == set;
}

// The set every file is compiled for: SSE2 on x86-64, NEON on 64-bit ARM,
// the plain blocks elsewhere.
inline bool take_baseline_set() { return take_set(WIDE_BASELINE); }
inline bool take_avx2_set() { return take_set(WIDE_AVX2); }
inline bool take_avx512_set() { return take_set(WIDE_AVX512); }

inline const wide_set_row wide_sets[] = {
    {WIDE_SET_NAME(WIDE_SET), take_baseline_set},
    {"wide_avx2", take_avx2_set},
    {"wide_avx512", take_avx512_set},
};

// The cap that the program starts with, before any test lowers it.
inline const int own_set_cap = wide_set_allowed;

// The program's own choice again, once the sets have had their turn.
inline void take_own_set() { wide_set_allowed = own_set_cap; }

// Calls f(name) with the program in each set that this processor has.
template <typename F>
void for_each_wide_set(F f)
{
    for (const wide_set_row &set : wide_sets) {
        if (set.take())
            f(set.name);
    }
    take_own_set();
}
