// The program's converter (the bulk path on buffered streams, in each
// instruction set of wide_sets.h that this processor has) against the
// unit path, on arbitrary bytes read in arbitrary pieces from any kind of
// source, written to any kind of output that may take parts of requests or
// fail. Both must leave the same bytes, make the same requests in the same
// order with the same sizes, and end with the same failures noted. Where
// nothing fails, the output must also be the whole program's model.
//
// The input is two control bytes, a count of scripted write results and
// that many bytes, then pieces: a size byte and up to that many bytes.
//   control 0 bits 0-1  input: 0 disk file, 1 disk file that cannot step
//                       back, 2 pipe, 3 console
//   control 0 bits 2-3  output: 0 disk file, 1 pipe, 2 console, 3 none
//   control 1           each input byte below it (when not 0) is replaced
//                       by one of a few text bytes, for longer runs
//   result byte r       the next system write: takes at most 40 r + 1
//                       bytes below 0xE0, all up to 0xEE; 0xEF takes none,
//                       0xF0-0xF7 fail, 0xF8-0xFF find the reader gone
//   size byte s         s bytes below 0xF0, else 4096 + s - 0xF8 (4088-4103)
// A disk file's pieces cap its successive reads; a pipe hands over one piece
// per read; a console's pieces are its reads (an empty one finds the end).
//
// The bulk path runs in each instruction set that this processor runs, or,
// with CONVERT_PATHS_SET=sse2, avx2 or avx512 in the environment (neon or
// plain on builds whose own set that is), in that one alone, so that a
// whole fuzzing run goes to one set.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "convert/convert_text.h"
#include "fake_platform.h"
#include "reference_convert.h"
#include "textio/text_stream.h"
#include "wide_sets.h"

namespace {

[[noreturn]] void fail(const char *why)
{
    std::fprintf(stderr, "convert_paths_fuzz: %s\n", why);
    std::abort();
}

struct script {
    int input, output;
    std::deque<long> write_results;
    std::vector<std::string> pieces;
};

long write_result(std::uint8_t r)
{
    if (r < 0xE0)
        return 40L * r + 1;
    if (r < 0xEF)
        return 1L << 20;
    if (r == 0xEF)
        return 0;
    return r < 0xF8 ? (long)SYS_FAILED : (long)SYS_BROKEN_PIPE;
}

// Bytes that make runs: letters, line ends, lead and trail bytes.
std::uint8_t text_byte(std::uint8_t c)
{
    static const std::uint8_t common[16] = {0x61, 0x20, 0x0A, 0x0D, 0x82, 0xA0, 0x88, 0x9F,
                                            0x93, 0xFA, 0x81, 0x42, 0x30, 0xE0, 0x40, 0x1A};
    return common[c & 15];
}

script parse(const std::uint8_t *data, std::size_t size)
{
    script s = {data[0] & 3, (data[0] >> 2) & 3, {}, {}};
    std::uint8_t text_below = data[1];
    std::size_t i = 3;
    for (std::size_t k = 0; k < data[2] && i < size; k++)
        s.write_results.push_back(write_result(data[i++]));
    while (i < size) {
        std::size_t n = data[i] < 0xF0 ? data[i] : 4096 + data[i] - 0xF8;
        i++;
        n = n < size - i ? n : size - i;
        std::string p(reinterpret_cast<const char *>(data + i), n);
        for (char &c : p)
            if ((std::uint8_t)c < text_below)
                c = (char)text_byte((std::uint8_t)c);
        s.pieces.push_back(p);
        i += n;
    }
    return s;
}

fake_file input_of(const script &s)
{
    fake_file f = fake_source(s.input, s.pieces);
    f.tag = 'i';
    return f;
}

// What one run leaves behind.
struct outcome {
    std::string out, events;
    std::size_t unread = 0;
    int read_failed = 0, write_failed = 0;
    bool operator!=(const outcome &o) const
    {
        return out != o.out || events != o.events || unread != o.unread ||
               read_failed != o.read_failed || write_failed != o.write_failed;
    }
};

outcome run(const script &s, void (*convert)(text_stream *, text_stream *))
{
    reset_fake_world();
    fake_file in = input_of(s), out;
    out.tag = 'o';
    out.kind = s.output == 2 ? SYS_CHAR : s.output == 1 ? SYS_PIPE : SYS_DISK;
    out.write_results = s.write_results;
    fake.std_files[0] = &in;
    fake.std_files[1] = s.output == 3 ? nullptr : &out;
    init_standard_streams();
    convert(&text_stdin, &text_stdout);
    flush_text_output(&text_stdout);
    outcome o;
    o.out = out.out;
    o.events = fake.events;
    o.unread = in.data.size() - std::min(in.pos, in.data.size()) + in.reads.size();
    o.read_failed = text_stdin.read_failed;
    o.write_failed = text_stdout.write_failed;
    return o;
}

// The instruction set to run alone, as CONVERT_PATHS_SET names it (without
// "wide_"), or null for each that this processor runs.
const char *forced_set()
{
    const char *name = std::getenv("CONVERT_PATHS_SET");
    if (!name)
        return nullptr;
    static std::string wanted;
    wanted = std::string("wide_") + name;
    for (const wide_set_row &set : wide_sets) {
        if (wanted == set.name && take_set(set)) {
            take_own_set();
            return wanted.c_str();
        }
    }
    fail("CONVERT_PATHS_SET names no set that this build and processor run");
}

std::string raw_text(const script &s)
{
    std::string all;
    for (const std::string &p : s.pieces)
        all += p;
    return all;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 3)
        return 0;
    script s = parse(data, size);
    outcome units = run(s, convert_stream_units);
    static const char *const forced = forced_set();
    outcome program;
    for_each_wide_set([&](const char *set) {
        if (forced && std::strcmp(set, forced) != 0)
            return;
        program = run(s, convert_stream);
        if (program.out != units.out)
            fail("the output differs from the unit path's");
        if (program.events != units.events)
            fail("the requests differ from the unit path's");
        if (program != units)
            fail("what is left unread or the failures noted differ");
    });
    bool whole = s.input != 3 && s.output != 3 && s.write_results.empty();
    if (whole && program.out != reference_program(raw_text(s)))
        fail("the output differs from the model");
    return 0;
}
