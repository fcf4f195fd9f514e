"""Writes the generated text that the consumers convert: Japanese prose in
Shift_JIS with both line ends, then bytes of every class (stray lead and
trail bytes, half-width katakana, NUL, lone CR), about 200 KB, the same
on every run; with "end", a 0x1A and more text after it."""
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from tarnex_e2e import japanese_text, random_bytes, seeded  # noqa: E402


def text(with_end=False):
    rng = seeded(3)
    data = japanese_text(rng, 2000).encode("shift_jis") + random_bytes(rng, 60000)
    if with_end:
        data += b"\x1a" + japanese_text(rng, 10).encode("shift_jis")
    return data


if __name__ == "__main__":
    sys.stdout.buffer.write(text(sys.argv[1:] == ["end"]))
