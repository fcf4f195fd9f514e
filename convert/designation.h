// The two designations of ISO-2022-JP output. Each writer stores exactly
// three bytes at the start of the caller's buffer and touches nothing after.
//
// Static, as is every function of convert/ that the bulk path's files use:
// those files are compiled a second time for AVX2, and a shared copy made
// there could be the one that the linker keeps for the whole program.
#pragma once

static inline void put_kanji_shift(unsigned char *p)  // ESC $ B: JIS X 0208 follows
{
    p[0] = 0x1B;
    p[1] = 0x24;
    p[2] = 0x42;
}

static inline void put_ascii_shift(unsigned char *p)  // ESC ( B: ASCII follows
{
    p[0] = 0x1B;
    p[1] = 0x28;
    p[2] = 0x42;
}
