"""A sparse input of more than 4 GiB, mostly zero bytes, with Shift_JIS text
at the start, across the 4 GiB offset and at the end: it converts completely
and in constant memory, by name and on standard input. Slow, so CTest has
it only with TARNEX_LARGE_TESTS, under the label "large" (scripts/large.sh)."""
import itertools
import os
import subprocess
import sys
import time
import unittest

from tarnex_e2e import UNDER_WINE, Processes, TempDir, command, expected

GIB = 1 << 30
SIZE = 4 * GIB + 3 * 4096 + 123
CHUNK = 1 << 20

HEAD = "先頭の行 head\r\n".encode("shift_jis")
# The CR of its first line end is the last byte before 4 GiB and the LF the
# first after it, so the pair is split across refills right at that offset.
MIDDLE = "四ギガの境目 ｶﾅ\r\n".encode("shift_jis") + "境界の後 after\n".encode("shift_jis")
TAIL = "最後の行 tail\r\n末尾".encode("shift_jis")


def layout():
    """[(input offset, text)], in order."""
    middle_at = 4 * GIB - MIDDLE.index(b"\r\n") - 1
    return [(0, HEAD), (middle_at, MIDDLE), (SIZE - len(TAIL), TAIL)]


def expected_pieces():
    """[(output offset, converted text)] and the output's length. Each text
    ends in ASCII and every zero byte between them is a space of its own,
    so the texts convert as they would alone."""
    pieces, out_at, in_at = [], 0, 0
    for at, text in layout():
        out_at += at - in_at
        converted = expected(text)
        pieces.append((out_at, converted))
        out_at += len(converted)
        in_at = at + len(text)
    return pieces, out_at + SIZE - in_at


class OutputCheck:
    """Takes the output a chunk at a time and keeps only its length, its
    count of bytes other than spaces, and the bytes at the given places."""

    def __init__(self, places):
        self.length, self.not_spaces = 0, 0
        self.places = places
        self.seen = {at: bytearray() for at, _ in places}

    def take(self, chunk):
        start, end = self.length, self.length + len(chunk)
        for at, text in self.places:
            lo, hi = max(at, start), min(at + len(text), end)
            if lo < hi:
                self.seen[at] += chunk[lo - start:hi - start]
        self.length = end
        self.not_spaces += len(chunk) - chunk.count(b" ")


def peak_memory_kib(pid):
    """The process's peak resident memory so far, from /proc; None where
    that cannot be had."""
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


class LargeInput(unittest.TestCase):
    def convert(self, args, stdin):
        """Runs the program; returns its status, standard error, the output
        check, the time taken and the peak memory seen."""
        pieces, _ = expected_pieces()
        check, peak_kib = OutputCheck(pieces), 0
        began = time.monotonic()
        with Processes(1800) as procs:
            p = procs.start(command(args), stdin=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            for n in itertools.count():
                chunk = p.stdout.read1(CHUNK)
                if not chunk:
                    break
                check.take(chunk)
                if n % 64 == 0:
                    peak_kib = max(peak_kib, peak_memory_kib(p.pid) or 0)
            err = p.stderr.read()
            status = p.wait()
        return status, err, check, time.monotonic() - began, peak_kib

    def test_sparse_file_past_4_gib(self):
        pieces, length = expected_pieces()
        with TempDir() as d:
            path = os.path.join(d.dir.name, "large.sjis")
            with open(path, "wb") as f:
                f.truncate(SIZE)
                for at, text in layout():
                    f.seek(at)
                    f.write(text)
            for way in ["by name", "on standard input"]:
                with self.subTest(way), open(path, "rb") as f:
                    args, stdin = ([path], None) if way == "by name" else (["-"], f)
                    status, err, check, seconds, peak_kib = self.convert(args, stdin)
                    print(f"\n{way}: {SIZE} bytes in {seconds:.1f} s, "
                          f"peak resident memory {peak_kib or '?'} KiB", file=sys.stderr)
                    self.assertEqual((status, err), (0, b""))
                    self.assertEqual(check.length, length)
                    for at, text in pieces:
                        self.assertEqual(bytes(check.seen[at]), text, f"output at {at}")
                    self.assertEqual(check.not_spaces, sum(len(t) - t.count(b" ") for _, t in pieces))
                    if peak_kib and not UNDER_WINE:
                        # The program holds a few buffers of 4 KiB; the bound
                        # only has to tell that from holding any part of a
                        # 4 GiB input.
                        self.assertLess(peak_kib, 64 * 1024)


if __name__ == "__main__":
    unittest.main()
