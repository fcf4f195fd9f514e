// The library's streaming calls (lib/tarnex.h) on arbitrary text with any
// flags, cut into arbitrary pieces and converted into arbitrary room, in
// each instruction set of wide_sets.h that this processor has. The pieces
// must give the bytes and the count of input used that tarnex_convert_all
// gives for the whole text, and end in TARNEX_DONE; no call may report
// more than it was given, nor move nothing without saying which side it
// waits for. The whole text's bytes must be the program's (its converter
// over in-memory streams, reading the same pieces) for flags 0, and the
// model's with the flags otherwise.
//
// The input is a control byte, a text byte, the piece sizes, the room
// sizes, then the text:
//   control bits 0-2   the flags (TARNEX_KEEP_CR_LF, _KEEP_1A, _KEEP_LF)
//   control bit 3      the program reads a pipe, else a disk file
//   text byte          each text byte below it (when not 0) is replaced by
//                      one of a few text bytes, for longer runs
//   count p, p sizes   the pieces of the text, in turn, over and over;
//                      none: the text in one piece
//   count r, r sizes   the room of the calls, in turn, over and over;
//                      none: room for the whole text's output each time
//   size byte s        s below 0xF0; 2044 + s - 0xF0 (2044-2051) and
//                      4092 + s - 0xF8 (4092-4098), about the bulk path's
//                      block of 2048 bytes and the room for twice that;
//                      0xFF the rest of the text, or room for its output
// A size of 0 right after another 0 counts as 1, so that the stream moves.
// A disk file's pieces cap its successive reads; a pipe hands over one
// piece per read.
//
// LIBRARY_SET=sse2, avx2 or avx512 in the environment (neon or plain on
// builds whose own set that is) gives a whole run to that one set.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "convert/convert_text.h"
#include "fake_platform.h"
#include "lib/tarnex.h"
#include "reference_convert.h"
#include "set_alone.h"
#include "text_bytes.h"
#include "wide_sets.h"

namespace {

[[noreturn]] void fail(const char *why)
{
    std::fprintf(stderr, "library_fuzz: %s\n", why);
    std::abort();
}

constexpr std::size_t REST = ~(std::size_t)0;

// Sizes taken in turn, over and over.
struct sizes {
    std::vector<std::size_t> list;
    std::size_t at = 0, previous = 1;

    // The next size, or `none` where the list is empty; REST stands for
    // `rest`.
    std::size_t next(std::size_t none, std::size_t rest)
    {
        if (list.empty())
            return none;
        std::size_t n = list[at++ % list.size()];
        n = n == 0 && previous == 0 ? 1 : n;
        previous = n;
        return n == REST ? rest : n;
    }
};

struct script {
    unsigned flags;
    bool pipe;
    sizes pieces, rooms;
    std::string text;
};

std::size_t size_of(std::uint8_t s)
{
    if (s < 0xF0)
        return s;
    if (s < 0xF8)
        return 2044 + s - 0xF0;
    return s < 0xFF ? 4092 + s - 0xF8 : REST;
}

sizes parse_sizes(const std::uint8_t *data, std::size_t size, std::size_t *i)
{
    sizes s;
    std::size_t count = *i < size ? data[(*i)++] : 0;
    for (std::size_t k = 0; k < count && *i < size; k++)
        s.list.push_back(size_of(data[(*i)++]));
    return s;
}

script parse(const std::uint8_t *data, std::size_t size)
{
    script s;
    s.flags = data[0] & 7u;
    s.pipe = data[0] & 8;
    std::uint8_t text_below = data[1];
    std::size_t i = 2;
    s.pieces = parse_sizes(data, size, &i);
    s.rooms = parse_sizes(data, size, &i);
    s.text.assign(reinterpret_cast<const char *>(data + i), size - i);
    for (char &c : s.text)
        if ((std::uint8_t)c < text_below)
            c = (char)text_byte((std::uint8_t)c);
    return s;
}

// Memory of exactly n bytes, so that AddressSanitizer sees any access past
// them; or_null hands over none as a null pointer, as a caller may.
std::vector<unsigned char> exact_copy(const char *p, std::size_t n)
{
    return std::vector<unsigned char>(p, p + n);
}

unsigned char *or_null(std::vector<unsigned char> &b) { return b.empty() ? nullptr : b.data(); }

struct outcome {
    std::string out;
    std::size_t used;
};

// tarnex_convert_all with `room` bytes of room.
outcome convert_all(const script &s, std::size_t room, int want_status)
{
    std::vector<unsigned char> in = exact_copy(s.text.data(), s.text.size()), out(room);
    std::size_t n = in.size(), m = room;
    if (tarnex_convert_all(s.flags, or_null(in), &n, or_null(out), &m) != want_status)
        fail(want_status == TARNEX_DONE ? "the whole text did not end in its room"
                                        : "the whole text ended in less room than its output");
    if (n > in.size() || m > room)
        fail("the whole text's call reports more than it was given");
    return {std::string(out.begin(), out.begin() + (std::ptrdiff_t)m), n};
}

// One call of the stream on in[at, end) with `room` bytes of room; checks
// what it reports against what it was given.
int call(tarnex_stream *st, const script &s, std::size_t *at, std::size_t end, std::size_t room,
         std::string *out)
{
    std::size_t take = end - *at;
    bool last = end == s.text.size();
    std::vector<unsigned char> in = exact_copy(s.text.data() + *at, take), o(room);
    std::size_t n = take, m = room;
    int status = tarnex_convert(st, or_null(in), &n, or_null(o), &m, last);
    if (status != TARNEX_DONE && status != TARNEX_INPUT_EMPTY && status != TARNEX_OUTPUT_FULL)
        fail("a call failed");
    if (n > take || m > room)
        fail("a call reports more than it was given");
    if (status == TARNEX_INPUT_EMPTY && (n < take || last))
        fail("TARNEX_INPUT_EMPTY with input left, or after the last piece");
    bool stalled = n == 0 && m == 0 && status != TARNEX_DONE;
    if (stalled && !(status == TARNEX_INPUT_EMPTY && take == 0) && !(status == TARNEX_OUTPUT_FULL && room == 0))
        fail("a call that had something to do moved nothing");
    out->append(o.begin(), o.begin() + (std::ptrdiff_t)m);
    *at += n;
    return status;
}

// The text in the script's pieces and room; at the end, one call more
// must be refused.
outcome convert_in_pieces(script s, std::size_t room_for_all)
{
    tarnex_stream st;
    if (tarnex_init(&st, s.flags) != 0)
        fail("tarnex_init refused the flags");
    outcome r = {"", 0};
    std::size_t size = s.text.size();
    std::size_t end = std::min(size, s.pieces.next(size, size));
    // A correct stream moves at least once in every few calls: many more
    // calls than bytes in and out is a loop.
    std::size_t most = 4 * (size + room_for_all) + 16;
    for (std::size_t calls = 0;; calls++) {
        if (calls > most)
            fail("the stream does not end");
        int status = call(&st, s, &r.used, end, s.rooms.next(room_for_all, room_for_all), &r.out);
        if (status == TARNEX_DONE)
            break;
        if (status == TARNEX_INPUT_EMPTY)
            end = std::min(size, end + s.pieces.next(size, size));
    }
    std::size_t n = 0, m = 0;
    if (tarnex_convert(&st, nullptr, &n, nullptr, &m, 1) != TARNEX_ERROR_ENDED)
        fail("a call after TARNEX_DONE was taken");
    return r;
}

// The program's converter on the text in the script's pieces, from a disk
// file or pipe to a disk file.
std::string program_output(script s)
{
    std::vector<std::string> pieces;
    for (std::size_t at = 0; at < s.text.size();) {
        std::size_t n = std::min(s.text.size() - at, s.pieces.next(REST, REST));
        pieces.push_back(s.text.substr(at, n));
        at += n;
    }
    return run_converter(convert_stream, fake_source(s.pipe ? 2 : 0, pieces)).out;
}

}  // namespace

// Each call has its piece and room copied into memory of their own, many
// times over on a long text in small room: freed memory that
// AddressSanitizer holds back, to catch its later use, would otherwise take
// over a gigabyte. The library allocates nothing, so there is nothing of
// its own to catch there.
extern "C" const char *__asan_default_options() { return "quarantine_size_mb=32"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    script s = parse(data, size);
    std::size_t room_for_all = tarnex_max_output(s.text.size(), s.flags);
    std::size_t end = s.flags & TARNEX_KEEP_1A ? s.text.size() : std::min(s.text.size(), s.text.find('\x1a'));
    std::string model = s.flags == 0 ? "" : reference_library(s.text, s.flags);
    static const char *const alone = set_alone("LIBRARY_SET");
    for_each_wide_set([&](const char *set) {
        if (alone && std::strcmp(set, alone) != 0)
            return;
        outcome whole = convert_all(s, room_for_all, TARNEX_DONE);
        if (whole.used != end)
            fail("the whole text's input used is not all up to its end");
        if (whole.out != (s.flags == 0 ? program_output(s) : model))
            fail(s.flags == 0 ? "the bytes differ from the program's" : "the bytes differ from the model's");
        if (convert_all(s, whole.out.size(), TARNEX_DONE).out != whole.out)
            fail("the bytes differ in room of the output's own size");
        if (!whole.out.empty()) {
            std::string start = convert_all(s, whole.out.size() - 1, TARNEX_OUTPUT_FULL).out;
            if (whole.out.compare(0, start.size(), start) != 0)
                fail("room a byte short does not hold the start of the output");
        }
        outcome pieces = convert_in_pieces(s, room_for_all);
        if (pieces.out != whole.out)
            fail("the pieces' bytes differ from the whole text's");
        if (pieces.used != whole.used)
            fail("the pieces' input used differs from the whole text's");
    });
    return 0;
}
