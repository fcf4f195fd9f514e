// Prints, as a CMake list, the instruction sets that this processor runs
// below the widest one it runs: the end-to-end tests run once more in each
// of them (TARNEX_SET), the run without it covering the widest. The list
// comes from what the processor says it has, not from the choice of set,
// so that a choice that ignored TARNEX_SET could not shorten it.
//
// narrower_sets --check LIST fails unless LIST (the list that the build
// was configured with) is still this list, and the choice takes each of its
// sets where TARNEX_SET names it: the runs in those sets then test what
// they say they test.
#include <cstdio>
#include <cstring>
#include <string>

#include "cpu/wide_choice.h"

int main(int argc, char **argv)
{
    int widest = WIDE_BASELINE;
    for (int set = WIDE_BASELINE; set <= WIDE_AVX512; set++)
        if (wide_set_runs_here(set))
            widest = set;
    std::string list;
    for (int set = WIDE_BASELINE; set < widest; set++)
        if (wide_set_runs_here(set) && wide_set_name(set) != nullptr)
            list += std::string(wide_set_name(set)) + ";";
    if (argc < 3 || std::strcmp(argv[1], "--check") != 0) {
        std::printf("%s", list.c_str());
        return 0;
    }
    if (list != argv[2]) {
        std::fprintf(stderr, "configured with the sets \"%s\", but this processor runs \"%s\"\n", argv[2],
                     list.c_str());
        return 1;
    }
    int failed = 0;
    for (int set = WIDE_BASELINE; set < widest; set++) {
        wide_set_cap(wide_set_name(set));
        if (wide_set_name(set) != nullptr && wide_set_chosen() != set) {
            std::fprintf(stderr, "TARNEX_SET=%s took set %d\n", wide_set_name(set), wide_set_chosen());
            failed = 1;
        }
    }
    std::printf("the narrower sets, each taken where TARNEX_SET names it: %s\n", list.c_str());
    return failed;
}
