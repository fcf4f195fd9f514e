"""Files named on the command line and their conversion, byte for byte."""
import os
import subprocess
import unittest

from tarnex_e2e import (ASCII, KANJI, Processes, TempDir, command, expected, japanese_text, random_bytes, run,
                        run_command, seeded)

CASES = [
    # (name, file contents, standard output)
    ("crlf read as lf and written as crlf", b"A\r\nB", b"A\r\nB"),
    ("lf written as crlf", b"A\nB\n", b"A\r\nB\r\n"),
    ("lone cr kept", b"A\rB", b"A\rB"),
    ("cr cr lf", b"A\r\r\nB", b"A\r\r\nB"),
    ("cr at the very end", b"A\r", b"A\r"),
    ("end byte stops the file", b"A\x1aB\r\n", b"A"),
    ("file starting with end byte", b"\x1aA", b""),
    ("pair with line end", b"\x82\xa0\r\n", KANJI + b'$"' + ASCII + b"\r\n"),
    ("kana and nul", b"\xb1\x00", b"? "),
    ("broken pair eats the line end", b"\x82\r\nA", KANJI + b"#!" + ASCII + b"A"),
    ("user-defined lead passes", b"\xfa\x81\x41", b"\xfa" + KANJI + b'!"' + ASCII),
    ("lone lead at end dropped", b"A\x82", b"A"),
    # The 4096th byte is CR and the 4097th LF: one line end, not two.
    ("crlf across the refill", b"a" * 4095 + b"\r\nb", b"a" * 4095 + b"\r\nb"),
    ("pair across the refill", b"a" * 4095 + b"\x82\xa0", b"a" * 4095 + KANJI + b'$"' + ASCII),
    ("end byte after the first refill", b"a" * 5000 + b"\x1a" + b"b" * 10, b"a" * 5000),
]


class Files(unittest.TestCase):
    def test_table(self):
        with TempDir() as d:
            for name, data, out in CASES:
                with self.subTest(name):
                    status, stdout, stderr = run([d.file("in", data)])
                    self.assertEqual((status, stdout, stderr), (0, out, b""))

    def test_random_bytes_against_model(self):
        rng = seeded(1)
        with TempDir() as d:
            for size in [1, 2, 3, 4095, 4096, 4097, 8191, 8193, 20000, 70000]:
                data = random_bytes(rng, size, end_byte=size > 20000)
                with self.subTest(size=size):
                    status, stdout, _ = run([d.file("in", data)])
                    self.assertEqual(status, 0)
                    self.assertEqual(stdout, expected(data))

    # Valid text, checked against codecs that know nothing of this program.
    def test_valid_text_matches_python_codecs(self):
        text = japanese_text(seeded(2), 2000)
        with TempDir() as d:
            status, stdout, _ = run([d.file("in", text.encode("shift_jis"))])
        self.assertEqual(status, 0)
        self.assertEqual(stdout, text.replace("\r\n", "\n").encode("iso2022_jp").replace(b"\n", b"\r\n"))

    def test_file_past_4_gib(self):
        """Where file offsets are 32 bits wide, such a file cannot be opened
        or looked at. By name, the start of the output shows that it was
        opened; on standard input, read from near its end, the conversion
        of its last bytes that it was looked at. (scripts/large.sh converts
        one whole.)"""
        head, tail = b"A\x82\xa0\r\n", b"\x82\xa2Z\r\n"
        size = (4 << 30) + 4096 + len(tail)
        with TempDir() as d:
            path = d.file("large", head)
            with open(path, "r+b") as f:
                f.truncate(size)
                f.seek(size - len(tail))
                f.write(tail)
            with self.subTest("by name"), Processes() as procs:
                p = procs.start(command([path]), stdout=subprocess.PIPE, stderr=subprocess.PIPE)
                start = p.stdout.read(4096)
                self.assertEqual(start, (expected(head) + b" " * 4096)[:4096])
            with self.subTest("on standard input"), open(path, "rb") as f:
                f.seek(size - len(tail) - 3)
                self.assertEqual(run_command(command(["-"]), f), (0, b"   " + expected(tail), b""))

    def test_sample_file(self):
        import os
        sample = os.path.join(os.path.dirname(__file__), "..", "..", "examples", "sample.sjis.txt")
        with open(sample, "rb") as f:
            data = f.read()
        status, stdout, _ = run([sample])
        self.assertEqual((status, stdout), (0, expected(data)))
        self.assertEqual(stdout.decode("iso2022_jp"), data.decode("shift_jis").replace("\r\n", "\n").replace("\n", "\r\n"))


if __name__ == "__main__":
    unittest.main()
