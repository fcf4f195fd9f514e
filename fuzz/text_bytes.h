// Bytes that make runs, for the fuzz targets that replace some of their
// input with them: a random byte is rarely a lead byte followed by a trail
// byte, a CR before an LF, or the 0x1A that ends a text.
#pragma once

#include <cstdint>

// Letters, line ends, lead and trail bytes, 0x1A.
inline std::uint8_t text_byte(std::uint8_t c)
{
    static const std::uint8_t common[16] = {0x61, 0x20, 0x0A, 0x0D, 0x82, 0xA0, 0x88, 0x9F,
                                            0x93, 0xFA, 0x81, 0x42, 0x30, 0xE0, 0x40, 0x1A};
    return common[c & 15];
}
