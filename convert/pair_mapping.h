// Shift_JIS pair (a, b) -> JIS X 0208 bytes (j1, j2), 8-bit arithmetic.
//
// Each lead byte covers two JIS rows. Trail bytes 0x40-0x9E fill the odd
// row's cells 0x21-0x7E in order, skipping 0x7F; trail bytes 0x9F-0xFC fill
// the even row:
//
//   b >= 0x9F:  j2 = b - 0x7E,                       adj = 1
//   b <  0x9F:  j2 = b - 0x1F (b < 0x7F), b - 0x20,  adj = 0
//   j1 = 2a + adj + 0x1F   (a < 0xA0)
//   j1 = 2a + adj - 0x61   (a >= 0xA0)
//
// Example: 0x88 0x9F (the first kanji). b >= 0x9F, so j2 = 0x21, adj = 1;
// j1 = 2 * 0x88 + 1 + 0x1F = 0x130, which wraps to 0x30: JIS 0x30 0x21.
//
// Nothing is validated: the caller passes a lead byte and a trail byte, and
// the result then lies in 0x21-0x74, 0x21-0x7E.
#pragma once

constexpr void sjis_pair_to_jis(const unsigned char *pair, unsigned char *out)
{
    unsigned char a = pair[0];
    unsigned char b = pair[1];
    unsigned char adj = 0;
    if (b >= 0x9F) {
        out[1] = (unsigned char)(b - 0x7E);
        adj = 1;
    } else {
        out[1] = (unsigned char)(b < 0x7F ? b - 0x1F : b - 0x20);
        adj = 0;
    }
    out[0] = (unsigned char)(a < 0xA0 ? 2 * a + adj + 0x1F : 2 * a + adj - 0x61);
}
