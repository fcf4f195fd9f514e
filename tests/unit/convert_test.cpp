// The converter through a stream that records each request it makes.
#include <gtest/gtest.h>

#include <random>

#include "bytes.h"
#include "case_name.h"
#include "convert/convert_stream.h"
#include "reference_convert.h"

namespace {

struct recording_stream {
    std::string in;
    std::size_t pos = 0;
    std::string log;  // "r2:2 " per read (asked:got), "w:41 " per write
    std::string out;
    int failing_write = -1;  // the number of the write that reports failure
    int writes = 0;
    std::string *shared_log = nullptr;  // both streams' requests, in order
};

void record(recording_stream *s, const std::string &entry)
{
    s->log += entry;
    if (s->shared_log)
        *s->shared_log += entry;
}

std::size_t text_read(recording_stream *s, unsigned char *p, std::size_t n)
{
    std::size_t got = std::min(n, s->in.size() - s->pos);
    s->in.copy(reinterpret_cast<char *>(p), got, s->pos);
    s->pos += got;
    record(s, "r" + std::to_string(n) + ":" + std::to_string(got) + " ");
    return got;
}

int text_write(recording_stream *s, const unsigned char *p, std::size_t n)
{
    std::string unit(reinterpret_cast<const char *>(p), n);
    if (s->writes++ == s->failing_write) {
        record(s, "w!:" + to_hex(unit) + " ");
        return -1;
    }
    s->out += unit;
    record(s, "w:" + to_hex(unit) + " ");
    return 0;
}

recording_stream run(const std::string &input)
{
    recording_stream in, out;
    in.in = input;
    convert_stream(&in, &out);
    in.log += out.log;  // reads first, then writes: order within each kind
    return in;
}

std::string convert(const std::string &input)
{
    recording_stream in, out;
    in.in = input;
    convert_stream(&in, &out);
    return out.out;
}

struct convert_case {
    const char *name;
    const char *in;
    const char *out;
};

const convert_case convert_cases[] = {
    {"empty", "", ""},
    {"ascii", "41 42", "41 42"},
    {"pair closes shift at end", "82 A0", KANJI "24 22 " ASCII},
    {"pair then line end", "82 A0 0A", KANJI "24 22 " ASCII "0A"},
    {"pair across window after carry", "41 82 A0 42", "41 " KANJI "24 22 " ASCII "42"},
    {"one designation per run", "82 A0 82 A2", KANJI "24 22 24 24 " ASCII},
    {"halfwidth kana", "B1", "3F"},
    {"kana ends kanji run", "82 A0 B1 82 A0", KANJI "24 22 " ASCII "3F " KANJI "24 22 " ASCII},
    {"nul is space", "00", "20"},
    {"nul between ascii", "41 00 42", "41 20 42"},
    {"nul after lead is invalid trail", "82 00", KANJI "23 21 " ASCII},
    {"lone lead dropped", "82", ""},
    {"lone lead after ascii dropped", "41 82", "41"},
    {"dangling lead after run", "82 A0 82", KANJI "24 22 " ASCII},
    {"line end after lead consumed", "82 0A 41", KANJI "23 21 " ASCII "41"},
    {"7F trail becomes 40", "82 7F", KANJI "23 21 " ASCII},
    {"FD trail becomes 40", "82 FD", KANJI "23 21 " ASCII},
    {"stray high bytes", "80 A0 FF", "80 A0 FF"},
    {"FA then ascii", "FA 40", "FA 40"},
    {"FA then pair", "FA 81 41", "FA " KANJI "21 22 " ASCII},
    {"FA then kana", "FA A1 41", "FA 3F 41"},
    {"escape in input is plain bytes", "1B 24 42", "1B 24 42"},
    {"escape ends a run", "82 A0 1B 24 42 82 A2",
     KANJI "24 22 " ASCII "1B 24 42 " KANJI "24 24 " ASCII},
    {"last rows", "EA A4 9F FC E0 40", KANJI "74 26 5E 7E 5F 21 " ASCII},
};

void PrintTo(const convert_case &c, std::ostream *os)
{
    *os << c.name;
}

class ConvertTable : public testing::TestWithParam<convert_case> {};

TEST_P(ConvertTable, Output)
{
    const convert_case &c = GetParam();
    EXPECT_EQ(to_hex(convert(bytes(c.in))), to_hex(bytes(c.out)));
}

INSTANTIATE_TEST_SUITE_P(Units, ConvertTable, testing::ValuesIn(convert_cases),
                         case_name<convert_case>);

// Requests: two bytes with an empty window, one after a carry, one unit per
// write, the closing designation as a write of its own.
TEST(ConvertRequests, Sequences)
{
    struct {
        const char *in;
        const char *log;
    } cases[] = {
        {"", "r2:0 "},
        // Once the end is in the window's first place, nothing more is read.
        {"41 42", "r2:2 r1:0 w:41 w:42 "},
        {"41", "r2:1 w:41 "},
        {"82 A0", "r2:2 r2:0 w:1B 24 42 24 22 w:1B 28 42 "},
        {"41 82 A0 42", "r2:2 r1:1 r2:1 w:41 w:1B 24 42 24 22 w:1B 28 42 42 "},
        {"82", "r2:1 "},
        // Each way the window can run short, with the kanji run open or not.
        {"41 82", "r2:2 r1:0 w:41 "},
        {"41 00", "r2:2 r1:0 w:41 w:20 "},
        {"82 A0 41", "r2:2 r2:1 w:1B 24 42 24 22 w:1B 28 42 41 "},
        {"82 A0 82", "r2:2 r2:1 w:1B 24 42 24 22 w:1B 28 42 "},
        {"82 A0 41 82", "r2:2 r2:2 r1:0 w:1B 24 42 24 22 w:1B 28 42 41 "},
    };
    for (const auto &c : cases)
        EXPECT_EQ(run(bytes(c.in)).log, c.log) << c.in;
}

// A write that fails ends the conversion there: no read or write follows
// it, not even the closing designation, whichever unit it was.
TEST(ConvertRequests, FailedWriteEndsTheConversion)
{
    for (const char *in : {"41 82 A0 82 A2 B1 41 82", "82 A0", "41 42", "82 A0 41 00"}) {
        std::string full;
        recording_stream input, output;
        input.in = bytes(in);
        input.shared_log = output.shared_log = &full;
        convert_stream(&input, &output);
        for (int k = 0; k < output.writes; k++) {
            std::string log;
            recording_stream i2, o2;
            i2.in = bytes(in);
            i2.shared_log = o2.shared_log = &log;
            o2.failing_write = k;
            convert_stream(&i2, &o2);
            // The full run's log up to the failing write and no further.
            std::size_t at = 0;
            for (int w = 0; w <= k; w++)
                at = full.find(" w:", at) + 1;
            std::size_t next = std::min(full.find(" r", at), full.find(" w", at));
            std::string expected = full.substr(0, next == std::string::npos ? full.size() : next + 1);
            expected.replace(at, 2, "w!:");
            EXPECT_EQ(log, expected) << in << ", write " << k << " fails";
        }
    }
}

// Random byte soup, biased towards the bytes that matter, against the
// plain model.
TEST(ConvertModel, AgreesWithReferenceOnRandomInput)
{
    const unsigned char interesting[] = {0x00, 0x0A, 0x0D, 0x1B, 0x3F, 0x40, 0x7E, 0x7F, 0x80,
                                         0x81, 0x82, 0x9E, 0x9F, 0xA0, 0xA1, 0xDF, 0xE0, 0xEA,
                                         0xEB, 0xEF, 0xF0, 0xFC, 0xFD, 0xFF};
    std::mt19937 rng(20261212);
    for (int round = 0; round < 2000; round++) {
        std::string in(rng() % 64, '\0');
        for (char &c : in)
            c = (char)(rng() % 3 ? interesting[rng() % sizeof interesting] : rng() % 256);
        ASSERT_EQ(to_hex(convert(in)), to_hex(reference_convert(in))) << "input " << to_hex(in);
    }
}

}  // namespace
