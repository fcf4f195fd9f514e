#!/usr/bin/env python3
"""Writes jis0208_pairs.txt: every JIS X 0208 character as Python's codecs
see it, one line "SJIS1 SJIS2 JIS1 JIS2" in hex.

The JIS bytes come from the euc_jp codec (EUC-JP is JIS X 0208 with the high
bit set) and the Shift_JIS bytes from the shift_jis codec, so the table owes
nothing to the converter's arithmetic. Run once; the output is committed."""
import sys

rows = []
for j1 in range(0x21, 0x7F):
    for j2 in range(0x21, 0x7F):
        try:
            ch = bytes([j1 | 0x80, j2 | 0x80]).decode("euc_jp")
            sj = ch.encode("shift_jis")
        except UnicodeError:
            continue
        if len(sj) != 2:
            continue
        # Characters the codecs pair with ASCII both ways would not round-trip.
        if ch.encode("euc_jp") != bytes([j1 | 0x80, j2 | 0x80]):
            continue
        rows.append("%02X %02X %02X %02X" % (sj[0], sj[1], j1, j2))

out = sys.argv[1] if len(sys.argv) > 1 else "jis0208_pairs.txt"
with open(out, "w") as f:
    f.write("\n".join(rows) + "\n")
print(len(rows), "pairs")
