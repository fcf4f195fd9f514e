"""Failures the system produces: a full device, missing standard handles,
interrupted reads, a directory as standard input; and how output reaches a
file or a device."""
import os
import re
import shutil
import unittest

from tarnex_e2e import UNDER_WINE, TempDir, command, expected, random_bytes, run_command, seeded

WRITE_FAILED = b"Error: Cannot Write Output\r\n"
READ_FAILED = b"Error: Cannot Read Input\r\n"
OPEN_FAILED = b"Error: Cannot Open File\r\n"
WRITE_CALL = re.compile(r"\bwrite\(\d+, .* = (\d+)$")

# Cases that wine cannot set up as Windows would, and why.
NOT_UNDER_WINE = {
    "no standard input": "wine gives a process started with descriptor 0 closed a handle "
                         "that fails every read, where Windows gives no handle",
    "interrupted reads of a file": "strace would interrupt wine's own reads as well",
    "interrupted reads of a named pipe": "strace would interrupt wine's own reads as well",
    "interrupted opens": "strace would interrupt wine's own opens as well",
    "fstat fails after the open": "strace would fail wine's own fstat calls as well",
    "step backs fail": "strace would fail wine's own lseek calls as well",
    "standard input cannot be looked at": "Windows asks for a handle's type, which fstat cannot fail",
    "standard input taken for closed": "Windows asks for a handle's type, which fstat cannot fail",
    "standard output cannot be looked at": "Windows asks for a handle's type, which fstat cannot fail",
    "null device": "the Windows null device is a character device: a console to the program, "
                   "written a unit at a time",
}


def injected(fault, path="$IN"):
    """A script that runs the program ("$@") with strace failing its
    requests on path as fault says, in strace's terms."""
    return 'strace -o /dev/null -e inject=' + fault + ' -P "' + path + '" "$@"'


# Failures that strace injects into the requests on one file ($IN, the
# input; $FIFO, a named pipe fed from $IN; $OUT, the output; $CR, a file
# whose refills end in CR): the first three reads interrupted, each to be
# made again; the look at a standard handle failing, where only EBADF means
# that the handle is not there; the input file's open interrupted, its
# fstat failing, its step back failing (a file that cannot step back keeps
# the byte that it read ahead).
INTERRUPTED_FILE = injected("read:error=EINTR:when=1..3")
INTERRUPTED_PIPE = 'cat "$IN" > "$FIFO" & ' + injected("read:error=EINTR:when=1..3", "$FIFO")
FSTAT_FAILS = 'strace -o /dev/null -e trace=%fstat -e inject=%fstat:error='
INPUT_UNSEEN = FSTAT_FAILS + 'EIO -P "$IN" "$@" < "$IN"'
INPUT_SEEN_CLOSED = FSTAT_FAILS + 'EBADF -P "$IN" "$@" < "$IN"'
OUTPUT_UNSEEN = FSTAT_FAILS + 'EIO -P "$OUT" "$@" > "$OUT"'

# Each refill of this file ends in a CR, so the byte after it is read
# ahead and the file is stepped back: B the first time, LF the second.
CR_AT_REFILL_ENDS = b"a" * 4095 + b"\rB" + b"a" * 4094 + b"\r\nC"


def sh(script, *args, stdin=b"", **paths):
    """Runs the program through sh, for redirections Python cannot express;
    paths are given to the script as variables."""
    return run_command(["sh", "-c", script, "sh"] + command(args), stdin, env=dict(os.environ, **paths))


class Faults(unittest.TestCase):
    def test_table(self):
        with TempDir() as d:
            text = d.file("in", b"A\x82\xa0\n")
            cr_file = d.file("cr", CR_AT_REFILL_ENDS)
            fifo = os.path.join(d.dir.name, "fifo")
            os.mkfifo(fifo)
            converted = b"A\x1b$B$\"\x1b(B\r\n"
            cases = [
                # (name, script, arguments, status, stdout, stderr)
                ("full device", '"$@" > /dev/full', [text], 1, b"", WRITE_FAILED),
                ("full device, nothing to write", '"$@" > /dev/full', [d.file("e", b"")], 0, b"", b""),
                ("endless input, full device", 'yes | "$@" > /dev/full', ["-"], 1, b"", WRITE_FAILED),
                ("interrupted reads of a file", INTERRUPTED_FILE, [text], 0, converted, b""),
                ("interrupted reads of a named pipe", INTERRUPTED_PIPE, [fifo], 0, converted, b""),
                ("interrupted opens", injected("openat:error=EINTR:when=1..3"), [text], 0, converted, b""),
                ("fstat fails after the open", injected("%fstat:error=EIO"), [text], 1, b"", OPEN_FAILED),
                ("step backs fail", injected("?_llseek,lseek:error=EIO", "$CR"), [cr_file],
                 0, expected(CR_AT_REFILL_ENDS), b""),
                ("standard input cannot be looked at", INPUT_UNSEEN, ["-"], 1, b"", READ_FAILED),
                ("standard input taken for closed", INPUT_SEEN_CLOSED, ["-"], 0, b"", b""),
                ("standard output cannot be looked at", OUTPUT_UNSEEN, [text], 1, b"", WRITE_FAILED),
                ("no standard input", '"$@" <&-', ["-"], 0, b"", b""),
                ("no standard output", '"$@" >&-', [text], 1, b"", WRITE_FAILED),
                ("no standard output, nothing to write", '"$@" >&-', [d.file("e", b"")], 0, b"", b""),
                ("no standard error", '"$@" 2>&-', ["/missing/file"], 1, b"", b""),
            ]
            for name, script, args, status, out, err in cases:
                with self.subTest(name):
                    if UNDER_WINE and name in NOT_UNDER_WINE:
                        self.skipTest(NOT_UNDER_WINE[name])
                    self.assertEqual(sh(script, *args, IN=text, FIFO=fifo, OUT=d.file("out", b""), CR=cr_file),
                                     (status, out, err))

    def test_directory_as_standard_input(self):
        fd = os.open("/", os.O_RDONLY)
        try:
            self.assertEqual(run_command(command(["-"]), fd), (1, b"", READ_FAILED))
        finally:
            os.close(fd)

    def test_output_gets_blocks_of_4096(self):
        """A file, and a character device that is not a terminal, receive
        blocks of 4096 converted bytes (each LF in them adding its CR) and
        the rest at the end; strace shows the requests. Under wine the
        writes go through a descriptor of wine's choosing, from a thread or
        process of its own, so the trace follows them all and keeps only the
        writes that reach the output."""
        if not shutil.which("strace"):
            self.skipTest("strace is not installed")
        data = random_bytes(seeded(5), 30000)
        converted = expected(data).replace(b"\r\n", b"\n")
        blocks = [converted[i:i + 4096] for i in range(0, len(converted), 4096)]
        with TempDir() as d:
            src, log = d.file("in", data), d.file("log", b"")
            for name, dst in [("file", d.file("out", b"")), ("null device", "/dev/null")]:
                with self.subTest(name):
                    if UNDER_WINE and name in NOT_UNDER_WINE:
                        self.skipTest(NOT_UNDER_WINE[name])
                    with open(dst, "wb") as out:
                        status, _, err = run_command(["strace", "-f", "-o", log, "-e", "trace=write",
                                                      "-e", "signal=none", "-P", dst] + command([src]),
                                                     stdout=out)
                    if status != 0 and b"ptrace" in err:
                        self.skipTest("ptrace is not permitted here")
                    self.assertEqual(status, 0, err)
                    if dst != "/dev/null":
                        with open(dst, "rb") as f:
                            self.assertEqual(f.read(), expected(data))
                    with open(log) as f:
                        sizes = [int(m.group(1)) for m in map(WRITE_CALL.search, f) if m]
                    self.assertEqual(sizes, [len(b) + b.count(b"\n") for b in blocks])

if __name__ == "__main__":
    unittest.main()
