// The two designations of ISO-2022-JP output. Each writer stores exactly
// three bytes at the start of the caller's buffer and touches nothing after.
#pragma once

inline void put_kanji_shift(unsigned char *p)  // ESC $ B: JIS X 0208 follows
{
    p[0] = 0x1B;
    p[1] = 0x24;
    p[2] = 0x42;
}

inline void put_ascii_shift(unsigned char *p)  // ESC ( B: ASCII follows
{
    p[0] = 0x1B;
    p[1] = 0x28;
    p[2] = 0x42;
}
