// The instruction set that a fuzz target's environment variable gives a
// whole run to. The targets that run the bulk path run it in each set that
// this processor has; a long run may go to one of them instead.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "wide_sets.h"

// The set that `variable` names (sse2, avx2 or avx512; neon or plain on
// builds whose own set that is), by its name in wide_sets.h, or null where
// the variable is not set. A name that this build or processor cannot run
// stops the target at once, rather than fuzz nothing for an hour.
inline const char *set_alone(const char *variable)
{
    const char *name = std::getenv(variable);
    if (!name)
        return nullptr;
    std::string wanted = std::string("wide_") + name;
    for (const wide_set_row &set : wide_sets) {
        if (wanted == set.name && take_set(set)) {
            take_own_set();
            return set.name;
        }
    }
    std::fprintf(stderr, "%s names no set that this build and processor run\n", variable);
    std::abort();
}
