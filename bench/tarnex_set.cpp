// The program with its instruction sets capped, to time or profile each set
// that this processor runs on the same input:
//
//   tarnex_set SET FILE > out      SET: plain, sse2, avx2 or avx512
//
// The widest set up to SET that the build holds and the processor runs is
// taken, as the program itself takes the widest of all.
#include <cstdio>
#include <cstring>

#include "cli/program.h"
#include "platform/platform.h"
#include "textio/text_stream.h"
#include "textio/wide_bytes.h"

int main(int argc, char **argv)
{
    static const char *const names[] = {"plain", "sse2", "avx2", "avx512"};
    int set = -1;
    for (int k = 0; k < 4 && argc == 3; k++)
        if (std::strcmp(argv[1], names[k]) == 0)
            set = k;
    if (set < 0) {
        std::fprintf(stderr, "usage: tarnex_set plain|sse2|avx2|avx512 FILE\n");
        return 2;
    }
    wide_set_allowed = set;
    init_standard_streams();
    char *args[] = {argv[0], argv[2], nullptr};
    int status = tarnex::main(2, args);
    flush_all_streams();
    return status;
}
