// The library's C interface: the program's bytes for a whole buffer and for
// any pieces and any room, in each instruction set that this processor
// has; every read and write inside the caller's buffers; the largest output
// that it promises room for; and each wrong use's error code.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bytes.h"
#include "case_name.h"
#include "lib/tarnex.h"
#include "reference_convert.h"
#include "text_in_runs.h"
#include "wide_sets.h"

namespace {

struct outcome {
    std::string out;
    int status;
    std::size_t used;  // input used in all
};

outcome convert_all(const std::string &in, unsigned flags)
{
    std::string out(tarnex_max_output(in.size(), flags), '\0');
    std::size_t n = in.size(), m = out.size();
    int status = tarnex_convert_all(flags, in.data(), &n, &out[0], &m);
    out.resize(m);
    return {out, status, n};
}

// Memory of exactly n bytes (null for none), so that AddressSanitizer sees
// any access past them.
std::unique_ptr<unsigned char[]> exact_room(std::size_t n)
{
    return std::unique_ptr<unsigned char[]>(n ? new unsigned char[n] : nullptr);
}

std::unique_ptr<unsigned char[]> exact_copy(const char *p, std::size_t n)
{
    std::unique_ptr<unsigned char[]> b = exact_room(n);
    if (n)
        std::memcpy(b.get(), p, n);
    return b;
}

// Drives a stream as a caller would: pieces of the sizes that piece()
// gives in turn, and room of the sizes that room() gives, each piece and
// each room in a buffer of its own size; the last piece goes with `last`.
// A call that uses nothing and writes nothing must say why, and a size of
// 0 is a call of its own, answered without harm.
template <typename Pieces, typename Rooms>
outcome convert_in_pieces(const std::string &in, unsigned flags, Pieces piece, Rooms room)
{
    tarnex_stream s;
    EXPECT_EQ(tarnex_init(&s, flags), 0);
    outcome r = {"", TARNEX_INPUT_EMPTY, 0};
    std::size_t at = 0, piece_end = piece();
    for (int calls = 0; calls < 1000000; calls++) {
        std::size_t take = std::min(piece_end, in.size()) - at, space = room();
        bool last = at + take == in.size();
        auto piece_copy = exact_copy(in.data() + at, take);
        auto room_copy = exact_room(space);
        std::size_t n = take, m = space;
        r.status = tarnex_convert(&s, piece_copy.get(), &n, room_copy.get(), &m, last);
        if (r.status < 0 || n > take || m > space)
            return r;
        r.out.append((const char *)room_copy.get(), m);
        at += n;
        if (r.status == TARNEX_DONE)
            break;
        if (r.status == TARNEX_INPUT_EMPTY && (n != take || last))
            return r;
        if (n == take)
            piece_end = at + piece();
    }
    r.used = at;
    return r;
}

outcome convert_in_even_pieces(const std::string &in, unsigned flags, std::size_t piece, std::size_t room)
{
    return convert_in_pieces(in, flags, [=] { return piece; }, [=] { return room; });
}

// What the program's streams and converter make of the text.
std::string expected(const std::string &in, unsigned flags) { return reference_library(in, flags); }

struct text_case {
    const char *name;
    std::string in;
    unsigned flags;
    std::string out;
    std::size_t used;  // input used: less than all where a 0x1A ends the text
};

void PrintTo(const text_case &c, std::ostream *os) { *os << c.name; }

const std::size_t ALL = ~(std::size_t)0;

const text_case text_cases[] = {
    {"empty", "", 0, "", ALL},
    {"road_of_one_file", bytes("41 82 A0 0D 0A"), 0, bytes("41 " KANJI "24 22 " ASCII "0D 0A"), ALL},
    {"lf_gains_a_cr", bytes("41 0A"), 0, bytes("41 0D 0A"), ALL},
    {"lone_cr_stays", bytes("41 0D 42 0D"), 0, bytes("41 0D 42 0D"), ALL},
    {"cr_cr_lf", bytes("0D 0D 0A"), 0, bytes("0D 0D 0A"), ALL},
    {"end_byte_ends", bytes("41 1A 42"), 0, bytes("41"), 1},
    {"cr_before_end_byte", bytes("82 A0 0D 1A 0A"), 0, bytes(KANJI "24 22 " ASCII "0D"), 3},
    {"lead_then_cr_lf", bytes("82 0D 0A 41"), 0, bytes(KANJI "23 21 " ASCII "41"), ALL},
    {"lead_before_end_byte", bytes("41 82 1A"), 0, bytes("41"), 2},
    {"lead_at_the_end", bytes("82 A0 82"), 0, bytes(KANJI "24 22 " ASCII), ALL},
    {"nul_kana_high", bytes("00 B1 80 FF 82 00"), 0, bytes("20 3F 80 FF " KANJI "23 21 " ASCII), ALL},
    {"keep_cr_lf", bytes("41 0D 0A"), TARNEX_KEEP_CR_LF, bytes("41 0D 0D 0A"), ALL},
    {"keep_cr_lf_and_lf", bytes("82 0D 0A"), TARNEX_KEEP_CR_LF | TARNEX_KEEP_LF,
     bytes(KANJI "23 21 " ASCII "0A"), ALL},
    {"keep_1a", bytes("41 1A 42"), TARNEX_KEEP_1A, bytes("41 1A 42"), ALL},
    {"keep_lf", bytes("41 0D 0A 0A"), TARNEX_KEEP_LF, bytes("41 0A 0A"), ALL},
    {"binary", bytes("0D 0A 1A 82 A0"), TARNEX_BINARY, bytes("0D 0A 1A " KANJI "24 22 " ASCII), ALL},
};

class LibraryText : public testing::TestWithParam<text_case> {};

// The whole text at once, then every cut into two pieces with room of one
// byte a call, then a byte a call with ample room.
TEST_P(LibraryText, AnyCutAnyRoom)
{
    const text_case &c = GetParam();
    std::size_t used = c.used == ALL ? c.in.size() : c.used;
    ASSERT_EQ(to_hex(expected(c.in, c.flags)), to_hex(c.out));
    outcome whole = convert_all(c.in, c.flags);
    EXPECT_EQ(whole.status, TARNEX_DONE);
    EXPECT_EQ(to_hex(whole.out), to_hex(c.out));
    EXPECT_EQ(whole.used, used);
    for (std::size_t cut = 0; cut <= c.in.size(); cut++) {
        std::size_t sizes[] = {cut, c.in.size()}, k = 0;
        outcome r = convert_in_pieces(c.in, c.flags, [&] { return sizes[k++ % 2]; }, [] { return 1; });
        EXPECT_EQ(r.status, TARNEX_DONE) << "cut at " << cut;
        EXPECT_EQ(to_hex(r.out), to_hex(c.out)) << "cut at " << cut;
        EXPECT_EQ(r.used, used) << "cut at " << cut;
    }
    outcome bytewise = convert_in_even_pieces(c.in, c.flags, 1, 64);
    EXPECT_EQ(to_hex(bytewise.out), to_hex(c.out));
    EXPECT_EQ(bytewise.used, used);
}

INSTANTIATE_TEST_SUITE_P(Cases, LibraryText, testing::ValuesIn(text_cases), case_name<text_case>);

// Random text with the odd 0x1A, some of it without a CR, with each set of
// flags, in random pieces and random room, in each set: the model's bytes,
// as from the whole text.
TEST(LibraryRandom, PiecesAndRoomGiveTheWholeTextsBytes)
{
    std::mt19937 rng(2929);
    for (int round = 0; round < 24; round++) {
        std::string in = text_in_runs(rng, 1 + rng() % 30000);
        if (round % 5 == 2)  // LF line ends alone: whole blocks with no CR to join
            std::replace(in.begin(), in.end(), '\r', '\n');
        if (round % 3 == 0)
            in[rng() % in.size()] = '\x1a';
        unsigned flags = (unsigned)round % 8;
        std::string want = expected(in, flags);
        for_each_wide_set([&](const char *set) {
            std::string where = "round " + std::to_string(round) + ", set " + set;
            outcome whole = convert_all(in, flags);
            EXPECT_EQ(whole.out, want) << where;
            std::mt19937 cuts(round);
            static const std::size_t sizes[] = {1, 2, 3, 15, 16, 17, 2047, 2048, 2049, 4096};
            auto size = [&] { return cuts() % 2 ? sizes[cuts() % 10] : cuts() % 9000; };
            outcome pieces = convert_in_pieces(in, flags, size, size);
            EXPECT_EQ(pieces.status, TARNEX_DONE) << where;
            EXPECT_EQ(pieces.out, want) << where;
        });
        if (HasFailure())
            return;
    }
}

// Every piece size and every room size from 0 up, each in a buffer of
// exactly its size: under AddressSanitizer, a read or write past one stops
// the test.
TEST(LibraryBounds, EveryPieceAndRoomSize)
{
    std::mt19937 rng(7);
    std::string in = text_in_runs(rng, 300) + bytes("0D 0A 82 A0 0D");
    for (unsigned flags : {0u, (unsigned)TARNEX_BINARY}) {
        std::string want = expected(in, flags);
        for_each_wide_set([&](const char *set) {
            for (std::size_t piece = 0; piece <= 40; piece++) {
                for (std::size_t room = 0; room <= 40; room++) {
                    // A size of 0 takes turns with one byte more, so that the
                    // stream moves.
                    std::size_t k = 0, j = 0;
                    auto pieces = [&] { return k++ % 2 ? piece + 1 : piece; };
                    auto rooms = [&] { return j++ % 2 ? room + 1 : room; };
                    outcome r = convert_in_pieces(in, flags, pieces, rooms);
                    ASSERT_EQ(r.out, want) << "set " << set << ", pieces " << piece << ", room " << room;
                }
            }
        });
    }
}

// The output never outgrows tarnex_max_output: every text of up to 7 bytes
// from the bytes that make output grow, and the worst of them reaching it.
TEST(LibraryMaxOutput, EveryShortTextFitsAndTheWorstReachesIt)
{
    const unsigned char alphabet[] = {0x41, 0x0A, 0x0D, 0x82, 0xA0, 0x1A, 0x00};
    for (unsigned flags : {0u, (unsigned)TARNEX_KEEP_LF, (unsigned)TARNEX_BINARY}) {
        for (std::size_t n = 0; n <= 7; n++) {
            std::size_t most = 0, count = 1;
            for (std::size_t k = 0; k < n; k++)
                count *= sizeof alphabet;
            for (std::size_t code = 0; code < count; code++) {
                std::string in;
                for (std::size_t k = 0, c = code; k < n; k++, c /= sizeof alphabet)
                    in += (char)alphabet[c % sizeof alphabet];
                std::size_t size = expected(in, flags).size();
                most = std::max(most, size);
            }
            EXPECT_EQ(most, tarnex_max_output(n, flags)) << "flags " << flags << ", length " << n;
        }
    }
    EXPECT_EQ(tarnex_max_output(SIZE_MAX, 0), SIZE_MAX);
    EXPECT_EQ(tarnex_max_output(SIZE_MAX / 3 * 2, TARNEX_KEEP_LF), SIZE_MAX);
    EXPECT_EQ(tarnex_max_output(SIZE_MAX / 10 * 3, 0), SIZE_MAX / 10 * 10);
}

struct misuse_case {
    const char *name;
    int status;
    // Makes the wrong call on a stream set up with no flags, after `before`
    // has been converted.
    int (*call)(tarnex_stream *s, unsigned char *in, unsigned char *out);
    bool ended_before;  // the stream has returned TARNEX_DONE already
};

void PrintTo(const misuse_case &c, std::ostream *os) { *os << c.name; }

const misuse_case misuse_cases[] = {
    {"null_state", TARNEX_ERROR_NULL,
     [](tarnex_stream *, unsigned char *in, unsigned char *out) {
         std::size_t n = 1, m = 8;
         return tarnex_convert(nullptr, in, &n, out, &m, 0);
     },
     false},
    {"null_input_with_a_length", TARNEX_ERROR_NULL,
     [](tarnex_stream *s, unsigned char *, unsigned char *out) {
         std::size_t n = 1, m = 8;
         return tarnex_convert(s, nullptr, &n, out, &m, 0);
     },
     false},
    {"null_output_with_a_length", TARNEX_ERROR_NULL,
     [](tarnex_stream *s, unsigned char *in, unsigned char *) {
         std::size_t n = 1, m = 8;
         return tarnex_convert(s, in, &n, nullptr, &m, 0);
     },
     false},
    {"null_lengths", TARNEX_ERROR_NULL,
     [](tarnex_stream *s, unsigned char *in, unsigned char *out) {
         std::size_t m = 8;
         return tarnex_convert(s, in, nullptr, out, &m, 0);
     },
     false},
    {"null_state_to_init", TARNEX_ERROR_NULL,
     [](tarnex_stream *, unsigned char *, unsigned char *) { return tarnex_init(nullptr, 0); },
     false},
    {"unknown_flag", TARNEX_ERROR_FLAGS,
     [](tarnex_stream *s, unsigned char *, unsigned char *) { return tarnex_init(s, 8); },
     false},
    {"unknown_flag_at_once", TARNEX_ERROR_FLAGS,
     [](tarnex_stream *, unsigned char *in, unsigned char *out) {
         std::size_t n = 1, m = 8;
         return tarnex_convert_all(0x100, in, &n, out, &m);
     },
     false},
    {"state_never_set_up", TARNEX_ERROR_STATE,
     [](tarnex_stream *, unsigned char *in, unsigned char *out) {
         tarnex_stream fresh;
         std::memset(&fresh, 0xA5, sizeof fresh);
         std::size_t n = 1, m = 8;
         return tarnex_convert(&fresh, in, &n, out, &m, 0);
     },
     false},
    {"state_overwritten", TARNEX_ERROR_STATE,
     [](tarnex_stream *s, unsigned char *in, unsigned char *out) {
         tarnex_stream copy = *s;
         std::memset((unsigned char *)&copy + 8, 0xFF, 8);
         std::size_t n = 1, m = 8;
         return tarnex_convert(&copy, in, &n, out, &m, 0);
     },
     false},
    {"call_after_the_end", TARNEX_ERROR_ENDED,
     [](tarnex_stream *s, unsigned char *in, unsigned char *out) {
         std::size_t n = 1, m = 8;
         return tarnex_convert(s, in, &n, out, &m, 1);
     },
     true},
};

class LibraryMisuse : public testing::TestWithParam<misuse_case> {};

// Each wrong use gets its code and changes nothing: the stream it was made
// on (where one was) goes on to give the right bytes.
TEST_P(LibraryMisuse, ErrorCodeAndNoHarm)
{
    const misuse_case &c = GetParam();
    tarnex_stream s;
    ASSERT_EQ(tarnex_init(&s, 0), 0);
    unsigned char out[16] = {};
    std::size_t n = 2, m = sizeof out;
    int before = tarnex_convert(&s, "\x82\xA0", &n, out, &m, c.ended_before);
    ASSERT_EQ(before, c.ended_before ? TARNEX_DONE : TARNEX_INPUT_EMPTY);
    tarnex_stream kept = s;
    unsigned char in[4] = {0x82, 0xA2, 0x41, 0x0A}, room[8];
    std::memset(room, 0xEE, sizeof room);
    EXPECT_EQ(c.call(&s, in, room), c.status);
    EXPECT_EQ(std::memcmp(&s, &kept, sizeof s), 0);
    EXPECT_EQ(to_hex(std::string((char *)room, 8)), to_hex(std::string(8, '\xEE')));
    if (!c.ended_before) {
        n = 2;
        m = sizeof out;
        EXPECT_EQ(tarnex_convert(&s, "\x82\xA2", &n, out, &m, 1), TARNEX_DONE);
        EXPECT_EQ(to_hex(std::string((char *)out, m)), to_hex(bytes("24 24 " ASCII)));
    }
}

INSTANTIATE_TEST_SUITE_P(Misuse, LibraryMisuse, testing::ValuesIn(misuse_cases), case_name<misuse_case>);

TEST(LibraryVersion, HeaderAndLibraryAgree) { EXPECT_STREQ(tarnex_version(), TARNEX_VERSION); }

}  // namespace
