// Prints, as a CMake list, the instruction sets that this processor runs
// below the one that the program takes by itself: the end-to-end tests run
// once more in each of them (TARNEX_SET), the run without it covering the
// widest.
#include <cstdio>

#include "cpu/wide_choice.h"

int main()
{
    int own = wide_set_chosen();
    for (int set = WIDE_BASELINE; set < own; set++) {
        wide_set_allowed = set;
        if (wide_set_chosen() == set && wide_set_name(set) != nullptr)
            std::printf("%s;", wide_set_name(set));
    }
    return 0;
}
