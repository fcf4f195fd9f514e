"""Shared pieces of the end-to-end tests: how to run the built program, a
plain model of what it must print, and generators of test input.

TARNEX_CMD names the program to run (a path, or a command such as
"wine build-win64/tarnex.exe"); TARNEX_WINE=1 marks a run under wine, where
absolute paths are given as a Windows program sees them (Z: is wine's drive
for the Unix root) and the cases that need a Unix terminal, or a setup that
wine cannot make as Windows would, are skipped."""
import os
import random
import shlex
import signal
import subprocess
import tempfile
import threading
import unittest

TARNEX = shlex.split(os.environ.get("TARNEX_CMD", "build/tarnex"))
TARNEX = [os.path.abspath(w) if os.path.exists(w) else w for w in TARNEX]
UNDER_WINE = os.environ.get("TARNEX_WINE") == "1"

native_only = unittest.skipIf(UNDER_WINE, "needs a Unix terminal: under wine a terminal is a console "
                                           "of wine's making, with its own echo and code-page translation")
wine_only = unittest.skipUnless(UNDER_WINE, "needs wine's console")


def command(args):
    """The command line that runs the program on args."""
    if UNDER_WINE:
        args = ["Z:" + a.replace("/", "\\") if a.startswith("/") else a for a in args]
    return TARNEX + list(args)


KANJI, ASCII = b"\x1b$B", b"\x1b(B"


# How long the processes of one case may run, in seconds: far more than any
# case needs, wine's first start included.
BOUND = 60


class Processes:
    """The processes that one case starts, each in a process group of its
    own, as a with-block. When the block ends, or once its bound has passed,
    every process still running in those groups is killed: the program, and
    whatever a shell started beside it (a `yes` feeding it). Their pipes
    close with them, so a case blocked on one of them goes on, and the block
    then fails: a program that does not stop fails its case within the
    bound and leaves nothing running."""

    def __init__(self, seconds=BOUND):
        self.seconds = seconds
        self.started = []
        self.expired = False
        self.timer = threading.Timer(seconds, self.expire)
        self.timer.daemon = True

    def __enter__(self):
        self.timer.start()
        return self

    def start(self, argv, **kw):
        """Starts argv as subprocess.Popen does, in a group of its own."""
        p = subprocess.Popen(argv, start_new_session=True, **kw)
        self.started.append(p)
        return p

    def kill_all(self):
        for p in self.started:
            try:
                os.killpg(p.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass

    def expire(self):
        self.expired = True
        self.kill_all()

    def __exit__(self, *exc):
        self.timer.cancel()
        self.kill_all()
        for p in self.started:
            for f in (p.stdin, p.stdout, p.stderr):
                try:
                    if f:
                        f.close()
                except BrokenPipeError:
                    pass  # what the case left unwritten has no reader
            p.wait()
        if self.expired:
            raise AssertionError("still running after %s s; its processes were killed" % self.seconds)


def run_command(argv, stdin=b"", seconds=BOUND, **kw):
    """Runs argv within the bound, with stdin (bytes, or a file to read
    from) as its standard input; returns (status, stdout, stderr), each
    output None where kw sends it elsewhere."""
    kw.setdefault("stdout", subprocess.PIPE)
    kw.setdefault("stderr", subprocess.PIPE)
    given = isinstance(stdin, bytes)
    with Processes(seconds) as procs:
        p = procs.start(argv, stdin=subprocess.PIPE if given else stdin, **kw)
        out, err = p.communicate(stdin if given else None)
    return p.returncode, out, err


def run(args, stdin=b"", **kw):
    """Runs the program; returns (status, stdout, stderr)."""
    return run_command(command(args), stdin, **kw)


def expected(raw):
    """What the program prints for a file or pipe holding raw: a model that
    takes the whole input at once, with none of the program's windows."""
    raw = raw.split(b"\x1a")[0].replace(b"\r\n", b"\n")
    out, kanji, i = bytearray(), False, 0
    while i < len(raw):
        a = raw[i] or 0x20
        if 0x81 <= a <= 0x9F or 0xE0 <= a <= 0xEA:
            if i + 1 == len(raw):
                break
            b = raw[i + 1] or 0x20
            if not (0x40 <= b <= 0xFC and b != 0x7F):
                b = 0x40
            # JIS X 0208 row and cell, counted out from the lead and trail byte.
            row = (a - 0x81 if a <= 0x9F else a - 0xC1) * 2 + (2 if b >= 0x9F else 1)
            cell = b - 0x9E if b >= 0x9F else b - 0x3F - (b > 0x7F)
            out += (b"" if kanji else KANJI) + bytes([row + 0x20, cell + 0x20])
            kanji, i = True, i + 2
        else:
            out += (ASCII if kanji else b"") + bytes([0x3F if 0xA1 <= a <= 0xDF else a])
            kanji, i = False, i + 1
    if kanji:
        out += ASCII
    return bytes(out).replace(b"\n", b"\r\n")


INTERESTING = bytes([0x00, 0x0A, 0x0D, 0x0D, 0x1B, 0x40, 0x7F, 0x80, 0x81, 0x82, 0x9F,
                     0xA0, 0xA1, 0xDF, 0xE0, 0xEA, 0xEB, 0xFC, 0xFF])


def random_bytes(rng, size, end_byte=False):
    """Bytes biased towards line ends, lead and trail bytes and the bytes at
    the edges of each class; 0x1A only when asked for."""
    data = bytearray()
    for _ in range(size):
        r = rng.random()
        if r < 0.3:
            data.append(rng.choice(INTERESTING))
        elif r < 0.5:
            data += b"\x82\xa0"
        else:
            data.append(rng.randrange(256))
    if not end_byte:
        data = data.replace(b"\x1a", b"Z")
    return bytes(data)


def japanese_text(rng, lines, safe_ascii=False):
    """Valid Shift_JIS prose: JIS X 0208 characters, ASCII words, LF or CR LF
    line ends. With safe_ascii, no 0x5C or 0x7E (which iconv maps to JIS-Roman)."""
    ascii_chars = "abcdefgxyz0123456789 .,:;()[]{}<>=+-*/'\"!?#$%&@^_|"
    if not safe_ascii:
        ascii_chars += "\\~"
    out = []
    for _ in range(lines):
        words = []
        for _ in range(rng.randrange(0, 12)):
            if rng.random() < 0.5:
                words.append("".join(rng.choice(ascii_chars) for _ in range(rng.randrange(1, 8))))
            else:
                chars = []
                while len(chars) < rng.randrange(1, 10):
                    try:
                        chars.append(bytes([rng.randrange(0xB0, 0xF5), rng.randrange(0xA1, 0xFF)]).decode("euc_jp"))
                    except UnicodeError:
                        pass
                words.append("".join(chars))
        out.append(" ".join(words) + rng.choice(["\n", "\r\n"]))
    return "".join(out)


class TempDir:
    def __enter__(self):
        self.dir = tempfile.TemporaryDirectory()
        return self

    def __exit__(self, *exc):
        self.dir.cleanup()

    def file(self, name, data):
        path = os.path.join(self.dir.name, name)
        with open(path, "wb") as f:
            f.write(data)
        return path


def seeded(seed):
    return random.Random(seed)
