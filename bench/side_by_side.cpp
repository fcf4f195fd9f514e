// Builds of tarnex's converter timed side by side on the same text, without
// the system's requests: each build is a shared object (made by
// scripts/side_by_side.sh from bench/side_by_side_build.cpp and the build's
// own core), and this program is the platform under all of them, reading
// from memory and writing nowhere. The builds take turns on each 1 MB piece
// of the text, in an order that rotates each round, so that a machine whose
// speed drifts by tens of percent over seconds (other work, another virtual
// machine on the same core) slows them alike; the thread's CPU time is
// summed over the pieces.
//
//   side_by_side TEXT MEGABYTES ROUNDS BUILD.so...
//
// Prints a line for each build: nanoseconds a byte of input, its total as a
// multiple of the first build's, and whether its output agreed with the
// first build's (a checksum of every request's bytes and sizes).
#include <dlfcn.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/platform.h"

namespace {

std::vector<unsigned char> text;
const unsigned char *piece;
std::size_t piece_length, piece_read;
unsigned long long output_sum;

double thread_seconds()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

}  // namespace

// The platform that every build's core calls: one disk file, the piece.
void sys_init() {}
int sys_arguments(int argc, char **argv, char ***out)
{
    *out = argv;
    return argc;
}
sys_kind sys_std_handle(int which, sys_handle *out)
{
    *out = which;
    return which == 0 ? SYS_NONE : SYS_DISK;
}
sys_kind sys_open_read(const char *, sys_handle *out)
{
    *out = 3;
    piece_read = 0;
    return SYS_DISK;
}
long sys_read(sys_handle, void *buf, std::size_t n)
{
    std::size_t k = std::min(n, piece_length - piece_read);
    std::memcpy(buf, piece + piece_read, k);
    piece_read += k;
    return (long)k;
}
long sys_write(sys_handle, const void *buf, std::size_t n)
{
    const unsigned char *p = (const unsigned char *)buf;
    for (std::size_t i = 0; i < n; i += 61)
        output_sum = output_sum * 1000003 + p[i];
    output_sum = output_sum * 31 + n;
    return (long)n;
}
int sys_step_back(sys_handle)
{
    piece_read--;
    return 0;
}
void sys_close(sys_handle) {}
void sys_exit(int status) { std::exit(status); }

int main(int argc, char **argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: side_by_side TEXT MEGABYTES ROUNDS BUILD.so...\n");
        return 2;
    }
    FILE *f = std::fopen(argv[1], "rb");
    if (!f) {
        std::fprintf(stderr, "side_by_side: cannot open %s\n", argv[1]);
        return 1;
    }
    const std::size_t mb = 1 << 20;
    text.resize((std::size_t)std::atoi(argv[2]) * mb);
    text.resize(std::fread(text.data(), 1, text.size(), f) / mb * mb);
    std::fclose(f);
    int rounds = std::atoi(argv[3]);
    std::size_t builds = (std::size_t)(argc - 4);
    if (text.empty() || rounds < 1) {
        std::fprintf(stderr, "side_by_side: no whole megabyte of text, or no round\n");
        return 2;
    }
    typedef void convert_function();
    std::vector<convert_function *> convert(builds);
    for (std::size_t b = 0; b < builds; b++) {
        void *h = dlopen(argv[4 + b], RTLD_NOW | RTLD_LOCAL);
        void *entry = h ? dlsym(h, "side_by_side_convert") : nullptr;
        if (!entry) {
            std::fprintf(stderr, "side_by_side: %s\n", dlerror());
            return 1;
        }
        convert[b] = (convert_function *)entry;
    }
    std::vector<double> seconds(builds);
    std::vector<unsigned long long> sums(builds);
    for (int r = 0; r < rounds; r++) {
        for (std::size_t at = 0; at < text.size(); at += mb) {
            for (std::size_t k = 0; k < builds; k++) {
                std::size_t b = (k + (std::size_t)r) % builds;
                piece = text.data() + at;
                piece_length = mb;
                output_sum = 0;
                double start = thread_seconds();
                convert[b]();
                seconds[b] += thread_seconds() - start;
                sums[b] = sums[b] * 7 + output_sum;
            }
        }
    }
    double bytes = (double)text.size() * rounds;
    for (std::size_t b = 0; b < builds; b++)
        std::printf("%s\t%.3f ns/byte\t%.3f\t%s\n", argv[4 + b], seconds[b] * 1e9 / bytes,
                    seconds[b] / seconds[0], sums[b] == sums[0] ? "same output" : "OUTPUT DIFFERS");
    return 0;
}
