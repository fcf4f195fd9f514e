// The three classes an input byte can fall into. Every range is inclusive
// and compared as unsigned.
//
//   lead byte of a pair    0x81-0x9F, 0xE0-0xEA   (JIS X 0208 rows 1-84)
//   half-width katakana    0xA1-0xDF              (no place in 7-bit JIS)
//   trail byte of a pair   0x40-0x7E, 0x80-0xFC   (tested only after a lead)
//
// The second lead range stops at 0xEA: 0xEB-0xEF would reach rows 85-94,
// which hold no characters, and 0xF0-0xFC are user-defined. 0x80 and 0xA0
// are neither lead bytes nor katakana; standing first they pass through.
#pragma once

constexpr int is_sjis_lead(unsigned char c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xEA);
}

constexpr int is_halfwidth_kana(unsigned char c)
{
    return c >= 0xA1 && c <= 0xDF;
}

constexpr int is_sjis_trail(unsigned char c)
{
    return c >= 0x40 && c <= 0xFC && c != 0x7F;
}
