"""Failures the system produces: a full device, missing standard handles, a
directory as standard input; and how output reaches a file."""
import os
import re
import shutil
import subprocess
import unittest

from tarnex_e2e import UNDER_WINE, TempDir, command, expected, random_bytes, seeded

WRITE_FAILED = b"Error: Cannot Write Output\r\n"
READ_FAILED = b"Error: Cannot Read Input\r\n"
WRITE_CALL = re.compile(r"\bwrite\(\d+, .* = (\d+)$")

# Cases that wine cannot set up as Windows would, and why.
NOT_UNDER_WINE = {
    "no standard input": "wine gives a process started with descriptor 0 closed a handle "
                         "that fails every read, where Windows gives no handle",
}


def sh(script, *args, stdin=b""):
    """Runs the program through sh, for redirections Python cannot express."""
    p = subprocess.run(["sh", "-c", script, "sh"] + command(args), input=stdin,
                       capture_output=True, timeout=60)
    return p.returncode, p.stdout, p.stderr


class Faults(unittest.TestCase):
    def test_table(self):
        with TempDir() as d:
            text = d.file("in", b"A\x82\xa0\n")
            cases = [
                # (name, script, arguments, status, stdout, stderr)
                ("full device", '"$@" > /dev/full', [text], 1, b"", WRITE_FAILED),
                ("full device, nothing to write", '"$@" > /dev/full', [d.file("e", b"")], 0, b"", b""),
                ("no standard input", '"$@" <&-', ["-"], 0, b"", b""),
                ("no standard output", '"$@" >&-', [text], 1, b"", WRITE_FAILED),
                ("no standard output, nothing to write", '"$@" >&-', [d.file("e", b"")], 0, b"", b""),
                ("no standard error", '"$@" 2>&-', ["/missing/file"], 1, b"", b""),
            ]
            for name, script, args, status, out, err in cases:
                with self.subTest(name):
                    if UNDER_WINE and name in NOT_UNDER_WINE:
                        self.skipTest(NOT_UNDER_WINE[name])
                    self.assertEqual(sh(script, *args), (status, out, err))

    def test_directory_as_standard_input(self):
        fd = os.open("/", os.O_RDONLY)
        try:
            p = subprocess.run(command(["-"]), stdin=fd, capture_output=True, timeout=60)
        finally:
            os.close(fd)
        self.assertEqual((p.returncode, p.stdout, p.stderr), (1, b"", READ_FAILED))

    def test_output_file_gets_blocks_of_4096(self):
        """A file receives blocks of 4096 converted bytes (each LF in them
        adding its CR) and the rest at the end; strace shows the requests.
        Under wine the writes go through a descriptor of wine's choosing,
        from a thread or process of its own, so the trace follows them all
        and keeps only the writes that reach the output file."""
        if not shutil.which("strace"):
            self.skipTest("strace is not installed")
        data = random_bytes(seeded(5), 30000)
        with TempDir() as d:
            src, log, dst = d.file("in", data), d.file("log", b""), d.file("out", b"")
            with open(dst, "wb") as out:
                p = subprocess.run(["strace", "-f", "-o", log, "-e", "trace=write", "-e", "signal=none",
                                    "-P", dst] + command([src]),
                                   stdout=out, stderr=subprocess.PIPE, timeout=60)
            if p.returncode != 0 and b"ptrace" in p.stderr:
                self.skipTest("ptrace is not permitted here")
            self.assertEqual(p.returncode, 0, p.stderr)
            with open(dst, "rb") as f:
                self.assertEqual(f.read(), expected(data))
            with open(log) as f:
                sizes = [int(m.group(1)) for m in map(WRITE_CALL.search, f) if m]
        converted = expected(data).replace(b"\r\n", b"\n")
        blocks = [converted[i:i + 4096] for i in range(0, len(converted), 4096)]
        self.assertEqual(sizes, [len(b) + b.count(b"\n") for b in blocks])


if __name__ == "__main__":
    unittest.main()
