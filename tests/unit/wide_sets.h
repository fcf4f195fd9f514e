// The instruction sets that the bulk path is built in. Each is a program of
// its own, and a test of the bulk path runs in every one of them that this
// processor has, not only in the one the program would take by itself. A
// set that the build gains is one more row of wide_sets.
//
// Whether this processor has a set is asked of the processor, not of the
// choice of set: a set that it has and the choice does not take, capped
// at it, stops the process with a message (a test, or a fuzz target,
// that ran another set instead would check nothing); a set that it lacks is
// left out, with a note saying so.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "cpu/wide_bytes.h"

#define WIDE_SET_NAME_OF(set) #set
#define WIDE_SET_NAME(set) WIDE_SET_NAME_OF(set)

struct wide_set_row {
    const char *name;
    int set;
};

// The set every file is compiled for (SSE2 on x86-64, NEON on 64-bit ARM,
// the plain blocks elsewhere), then the wider ones.
inline const wide_set_row wide_sets[] = {
    {WIDE_SET_NAME(WIDE_SET), WIDE_BASELINE},
    {"wide_avx2", WIDE_AVX2},
    {"wide_avx512", WIDE_AVX512},
};

// Caps the widest set the program may take at the row's set; true when
// that set is the one taken, false when the build or the processor lacks
// it.
inline bool take_set(const wide_set_row &row)
{
    wide_set_allowed = row.set;
    if (!wide_set_runs_here(row.set)) {
        static bool noted[WIDE_AVX512 + 1];
        if (!noted[row.set])
            std::printf("note: %s is not run: this build or processor lacks it\n", row.name);
        noted[row.set] = true;
        return false;
    }
    int taken = wide_set_chosen();
    if (taken != row.set) {
        std::fprintf(stderr, "capped at %s, the choice of set took set %d instead\n", row.name, taken);
        std::abort();
    }
    return true;
}

// The cap that the program starts with, before any test lowers it.
inline const int own_set_cap = wide_set_allowed;

// The program's own choice again, once the sets have had their turn.
inline void take_own_set() { wide_set_allowed = own_set_cap; }

// Calls f(name) with the program in each set that this processor has.
template <typename F>
void for_each_wide_set(F f)
{
    for (const wide_set_row &row : wide_sets) {
        if (take_set(row))
            f(row.name);
    }
    take_own_set();
}
