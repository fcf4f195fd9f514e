// Builds of tarnex's converter, and of libtarnex, timed side by side on the
// same text, without the system's requests: each build is a shared object
// (made by scripts/side_by_side.sh from bench/side_by_side_build.cpp and the
// build's own core), and this program is the platform under all of them,
// reading from memory and writing nowhere. The builds take turns on each 1
// MB piece of the text, in an order that rotates each round, so that a
// machine whose speed drifts by tens of percent over seconds (other work,
// another virtual machine on the same core) slows them alike; the thread's
// CPU time is summed over the pieces.
//
//   side_by_side TEXT MEGABYTES ROUNDS CONTESTANT...
//
// A contestant is a build's converter (BUILD.so), or a libtarnex
// (LIBRARY.so) converting the whole text as a caller in memory would:
//   all:LIBRARY.so     tarnex_convert_all, the flags 0, into room for the
//                      most output that the text could give
//   stream:LIBRARY.so  tarnex_init, then tarnex_convert on each 4096 bytes
//                      of input in turn, into room of 8192 bytes that is
//                      written nowhere
// Each library contestant takes one turn a round on the whole text, among
// the builds' turns on the pieces, spread over the round. A contestant
// given as PATH,PATH... (after its all: or stream:) is loaded from each of
// those copies of one shared object, and its turns go round them.
//
// Before the rounds every contestant converts the whole text once, untimed,
// and a checksum of its output's bytes (the bytes alone, however they are
// cut into writes) must agree with the first contestant's. Prints a line
// for each: nanoseconds a byte of input, its total as a multiple of the
// first's, and whether the outputs agreed.
#include <dlfcn.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "lib/tarnex.h"
#include "platform/platform.h"

namespace {

std::vector<unsigned char> text;
const unsigned char *piece;
std::size_t piece_length, piece_read;

// The output's checksum, FNV-1a over its bytes, taken only in the check:
// in the rounds output goes nowhere.
bool checking;
std::uint64_t output_sum;

void take_output(const void *buf, std::size_t n)
{
    if (!checking)
        return;
    const unsigned char *p = (const unsigned char *)buf;
    for (std::size_t i = 0; i < n; i++)
        output_sum = (output_sum ^ p[i]) * 0x100000001B3ull;
}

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
    take_output(buf, n);
    return (long)n;
}
int sys_step_back(sys_handle)
{
    piece_read--;
    return 0;
}
void sys_close(sys_handle) {}
void sys_exit(int status) { std::exit(status); }

namespace {

typedef void build_function();
typedef int convert_all_function(unsigned, const void *, size_t *, void *, size_t *);
typedef int init_function(tarnex_stream *, unsigned);
typedef int convert_function(tarnex_stream *, const void *, size_t *, void *, size_t *, int);
typedef size_t max_output_function(size_t, unsigned);

enum mode { BUILD, ALL, STREAM };

// One loaded copy of a contestant's shared object.
struct functions {
    build_function *build;
    convert_all_function *convert_all;
    init_function *init;
    convert_function *convert;
    max_output_function *max_output;
};

struct contestant {
    std::string name;
    mode how;
    std::vector<functions> copies;
    std::size_t turns;  // the copy of the next turn, counted round the copies
    double seconds;
    std::uint64_t sum;
};

std::vector<unsigned char> room;  // the one-shot call's

void *symbol(void *library, const char *name)
{
    void *p = library ? dlsym(library, name) : nullptr;
    if (!p) {
        std::fprintf(stderr, "side_by_side: %s\n", dlerror());
        std::exit(1);
    }
    return p;
}

// "[all:|stream:]PATH[,PATH...]": the paths are copies of one shared
// object, each loaded at its own addresses.
contestant load(const char *argument)
{
    contestant c = {argument, BUILD, {}, 0, 0, 0};
    const char *path = argument;
    if (std::strncmp(argument, "all:", 4) == 0) {
        c.how = ALL;
        path += 4;
    } else if (std::strncmp(argument, "stream:", 7) == 0) {
        c.how = STREAM;
        path += 7;
    }
    std::size_t first = c.name.find(',');
    if (first != std::string::npos)
        c.name.erase(first);
    for (;;) {
        std::size_t n = std::strcspn(path, ",");
        void *h = dlopen(std::string(path, n).c_str(), RTLD_NOW | RTLD_LOCAL);
        functions f = {};
        if (c.how == BUILD) {
            f.build = (build_function *)symbol(h, "side_by_side_convert");
        } else {
            f.convert_all = (convert_all_function *)symbol(h, "tarnex_convert_all");
            f.init = (init_function *)symbol(h, "tarnex_init");
            f.convert = (convert_function *)symbol(h, "tarnex_convert");
            f.max_output = (max_output_function *)symbol(h, "tarnex_max_output");
        }
        c.copies.push_back(f);
        if (!path[n])
            break;
        path += n + 1;
    }
    return c;
}

void fail_library(const char *what)
{
    std::fprintf(stderr, "side_by_side: %s did not convert the whole text\n", what);
    std::exit(1);
}

void convert_all(const contestant *c, const functions *f)
{
    std::size_t n = text.size(), m = room.size();
    if (f->convert_all(0, text.data(), &n, room.data(), &m) != TARNEX_DONE)
        fail_library(c->name.c_str());
    take_output(room.data(), m);
}

// A caller's loop, as in the README's filter. Each turn takes the next of
// a few rooms, for the physical page of a room that is written again and
// again sets how fast the calls go (bench/library_bench.c).
void convert_stream(const contestant *c, const functions *f)
{
    enum { PIECE = 4096, ROOM = 8192, ROOMS = 16 };
    static unsigned char rooms[ROOMS][ROOM];
    unsigned char *out = rooms[c->turns % ROOMS];
    tarnex_stream s;
    int status = TARNEX_INPUT_EMPTY;
    const unsigned char *p = text.data(), *end = p + text.size();
    f->init(&s, 0);
    while (status == TARNEX_INPUT_EMPTY) {
        std::size_t got = std::min<std::size_t>(PIECE, (std::size_t)(end - p));
        int last = p + got == end;
        do {
            std::size_t n = got, m = ROOM;
            status = f->convert(&s, p, &n, out, &m, last);
            take_output(out, m);
            p += n;
            got -= n;
        } while (status == TARNEX_OUTPUT_FULL);
    }
    if (status != TARNEX_DONE || p != end)
        fail_library(c->name.c_str());
}

// A build's turn on [at, at + n) of the text, or a library's on all of it,
// by the next of the contestant's copies.
void run(contestant *c, std::size_t at, std::size_t n)
{
    const functions *f = &c->copies[c->turns++ % c->copies.size()];
    if (c->how == BUILD) {
        piece = text.data() + at;
        piece_length = n;
        f->build();
    } else if (c->how == ALL) {
        convert_all(c, f);
    } else {
        convert_stream(c, f);
    }
}

void timed(contestant *c, std::size_t at, std::size_t n)
{
    double start = thread_seconds();
    run(c, at, n);
    c->seconds += thread_seconds() - start;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: side_by_side TEXT MEGABYTES ROUNDS CONTESTANT...\n");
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
    if (text.empty() || rounds < 1) {
        std::fprintf(stderr, "side_by_side: no whole megabyte of text, or no round\n");
        return 2;
    }
    std::vector<contestant> all;
    std::vector<contestant *> builds, libraries;
    for (int a = 4; a < argc; a++)
        all.push_back(load(argv[a]));
    for (contestant &c : all)
        (c.how == BUILD ? builds : libraries).push_back(&c);
    if (!libraries.empty())
        room.resize(libraries[0]->copies[0].max_output(text.size(), 0));

    checking = true;
    for (contestant &c : all) {
        output_sum = 0xCBF29CE484222325ull;
        run(&c, 0, text.size());
        c.sum = output_sum;
    }
    checking = false;

    std::size_t pieces = text.size() / mb;
    for (int r = 0; r < rounds; r++) {
        for (std::size_t i = 0; i < pieces; i++) {
            for (std::size_t l = 0; l < libraries.size(); l++)
                if (i == pieces * (2 * l + 1) / (2 * libraries.size()))
                    timed(libraries[l], 0, text.size());
            for (std::size_t k = 0; k < builds.size(); k++)
                timed(builds[(k + (std::size_t)r) % builds.size()], i * mb, mb);
        }
    }
    double bytes = (double)text.size() * rounds;
    for (const contestant &c : all)
        std::printf("%s\t%.3f ns/byte\t%.3f\t%s\n", c.name.c_str(), c.seconds * 1e9 / bytes,
                    c.seconds / all[0].seconds, c.sum == all[0].sum ? "same output" : "OUTPUT DIFFERS");
    return 0;
}
