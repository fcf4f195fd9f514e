/*
 * Checks three pieces of the converter in turn: where the byte-class tests draw their edges, what
 * the two escape writers put down, and the Shift_JIS-to-JIS pair mapping. The pair mapping is
 * checked over every lead and trail byte, against a table read from the test data and against the
 * reverse formula worked out here.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "convert/byte_class.h"
#include "convert/designation.h"
#include "convert/pair_mapping.h"

namespace {

// Each range is probed at its first and last member and at the bytes just outside them.
TEST(ByteClass, Boundaries)
{
    struct {
        int (*test)(unsigned char);
        unsigned char byte;
        int expected;
    } cases[] = {
        {is_sjis_lead, 0x81, 1},      {is_sjis_lead, 0x9F, 1},      {is_sjis_lead, 0xE0, 1},
        {is_sjis_lead, 0xEA, 1},      {is_sjis_lead, 0x80, 0},      {is_sjis_lead, 0xA0, 0},
        {is_sjis_lead, 0xDF, 0},      {is_sjis_lead, 0xEB, 0},      {is_sjis_lead, 0xFC, 0},
        {is_halfwidth_kana, 0xA1, 1}, {is_halfwidth_kana, 0xDF, 1}, {is_halfwidth_kana, 0xA0, 0},
        {is_halfwidth_kana, 0xE0, 0}, {is_sjis_trail, 0x40, 1},     {is_sjis_trail, 0x7E, 1},
        {is_sjis_trail, 0x80, 1},     {is_sjis_trail, 0xFC, 1},     {is_sjis_trail, 0x3F, 0},
        {is_sjis_trail, 0x7F, 0},     {is_sjis_trail, 0xFD, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.test(c.byte), c.expected) << std::hex << (int)c.byte;
}

TEST(Designation, WritesThreeBytesAndNothingAfter)
{
    // The 0xAA filler shows that each writer leaves the fourth and fifth bytes untouched.
    unsigned char buf[5] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
    put_kanji_shift(buf);
    EXPECT_EQ(std::string((char *)buf, 5), "\x1b$B\xaa\xaa");
    put_ascii_shift(buf);
    EXPECT_EQ(std::string((char *)buf, 5), "\x1b(B\xaa\xaa");
}

std::map<int, int> load_codec_table()
{
    std::map<int, int> table;  // sjis pair -> jis pair, both as 16-bit values
    std::ifstream in(TARNEX_TEST_DATA "/jis0208_pairs.txt");
    unsigned s1, s2, j1, j2;
    // Reading stops at the end or at the first token that is not hex. An unreadable file gives an
    // empty table, which the size check below then fails.
    while (in >> std::hex >> s1 >> s2 >> j1 >> j2)
        table[(int)(s1 << 8 | s2)] = (int)(j1 << 8 | j2);
    return table;
}

// Every lead and trail byte. Defined characters are checked against Python's
// codecs; every pair, defined or not, against the JIS-to-Shift_JIS direction
// computed independently, which also proves the mapping one-to-one.
TEST(PairMapping, EveryPair)
{
    std::map<int, int> codec = load_codec_table();
    ASSERT_EQ(codec.size(), 6879u);
    std::size_t checked_with_codec = 0;
    for (int a = 0x81; a <= 0xEA; a++) {
        if (!is_sjis_lead((unsigned char)a))
            continue;
        for (int b = 0x40; b <= 0xFC; b++) {
            if (!is_sjis_trail((unsigned char)b))
                continue;
            unsigned char pair[2] = {(unsigned char)a, (unsigned char)b}, jis[2];
            sjis_pair_to_jis(pair, jis);
            ASSERT_TRUE(jis[0] >= 0x21 && jis[0] <= 0x74 && jis[1] >= 0x21 && jis[1] <= 0x7E)
                << std::hex << a << " " << b;
            // JIS -> Shift_JIS: rows pair up under one lead byte; odd rows
            // take trail bytes 0x40.. skipping 0x7F, even rows 0x9F...
            int row = jis[0] - 0x20, cell = jis[1] - 0x20;
            // Example for an even row: row 4, cell 2 gives lead (5)/2 + 0x80 = 0x82 and trail 2 +
            // 0x9E = 0xA0, so JIS 24 22 goes with 82 A0.
            int lead = (row + 1) / 2 + (row <= 62 ? 0x80 : 0xC0);
            // Example for an odd row: row 3, cell 1 gives trail 0x40. Cell 64 gives 0x80 rather
            // than 0x7F, because of the step of one.
            int trail = row % 2 ? cell + 0x3F + (cell >= 64 ? 1 : 0) : cell + 0x9E;
            ASSERT_EQ(lead << 8 | trail, a << 8 | b) << "JIS " << row << "-" << cell;
            auto it = codec.find(a << 8 | b);
            if (it != codec.end()) {
                ASSERT_EQ(it->second, jis[0] << 8 | jis[1]) << std::hex << a << " " << b;
                checked_with_codec++;
            }
        }
    }
    // An equal count means every table entry falls on a pair that the loops visit.
    EXPECT_EQ(checked_with_codec, codec.size());
}

}  // namespace
