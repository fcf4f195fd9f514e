// The converter's lookup tables against the byte tests and the pair mapping
// they stand for, over every byte and every pair.
#include <gtest/gtest.h>

#include "convert/byte_class.h"
#include "convert/pair_mapping.h"
#include "convert/unit_tables.h"

namespace {

TEST(UnitTables, SingleByteUnits)
{
    for (int c = 0; c < 256; c++) {
        unsigned char b = c == 0 ? 0x20 : (unsigned char)c;
        int expected = is_sjis_lead(b) ? 0x00 : is_halfwidth_kana(b) ? 0x3F : b;
        EXPECT_EQ(unit_table.single[c], expected) << std::hex << c;
    }
    EXPECT_EQ(unit_table.single[0x00], 0x20);
    EXPECT_EQ(unit_table.single[0xB1], 0x3F);
    EXPECT_EQ(unit_table.single[0x81], 0x00);
    EXPECT_EQ(unit_table.single[0xFF], 0xFF);
}

// Every byte after every lead byte, invalid second bytes and NUL included.
TEST(UnitTables, PairsAgreeWithTheMapping)
{
    for (int a = 0; a < 256; a++) {
        if (!is_sjis_lead((unsigned char)a))
            continue;
        for (int b = 0; b < 256; b++) {
            unsigned char read = b == 0 ? 0x20 : (unsigned char)b;
            unsigned char pair[2] = {(unsigned char)a, is_sjis_trail(read) ? read : (unsigned char)0x40};
            unsigned char expected[2], got[2];
            sjis_pair_to_jis(pair, expected);
            pair_unit_bytes((unsigned char)a, (unsigned char)b, got);
            ASSERT_EQ(got[0] << 8 | got[1], expected[0] << 8 | expected[1])
                << std::hex << a << " " << b;
        }
    }
}

}  // namespace
