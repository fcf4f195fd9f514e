"""libtarnex, glibc's iconv and Python's codecs on messages of about 1 KB,
each converted on its own in process, taking turns in one run.

    library_bench.py LIBRARY_BENCH LIBTARNEX MESSAGE_COUNT ROUNDS TEXT...

Cuts messages of whole lines, up to 1024 bytes each, from the start of each
TEXT (bench's inputs), from the texts in turn, and keeps the first
MESSAGE_COUNT on which libtarnex (TARNEX_BINARY), iconv and Python's codecs
give the same bytes. The C contestants run in LIBRARY_BENCH (the program
bench/library_bench.c, which checks their outputs again), Python's codecs
and libtarnex through ctypes (LIBTARNEX, the shared object) here. Each
round every contestant takes a turn, in an order that rotates each round,
so that a machine whose speed drifts slows them alike; a turn makes as
many passes over the messages as fill about 20 ms (counted once before the
rounds), so that none is too short to time well, and is timed by its own
thread's CPU time. The report gives each contestant's time a message, and
as a multiple of libtarnex's one-shot call.

LIB_BASELINE=DIR in the environment adds the calls of another build's
libtarnex (DIR/libtarnex.so.1, through a second LIBRARY_BENCH), to time a
change to the library against the build before it; LIB_SIZE=BYTES sets the
most that a message holds (1024).
"""
import ctypes
import os
import struct
import subprocess
import sys
import tempfile
import time

LIMIT = int(os.environ.get("LIB_SIZE", "1024"))
BINARY = 7


def cut(path, count):
    """Messages of whole lines from the start of the text at path."""
    found, message = [], b""
    with open(path, "rb") as f:
        for line in f:
            if len(message) + len(line) > LIMIT:
                if message:
                    found.append(message)
                    if len(found) == count:
                        break
                message = b""
            if len(line) <= LIMIT:
                message += line
    return found


def records(data):
    at, out = 0, []
    while at < len(data):
        (n,) = struct.unpack_from("<I", data, at)
        out.append(data[at + 4:at + 4 + n])
        at += 4 + n
    return out


def write_records(path, items):
    with open(path, "wb") as f:
        for item in items:
            f.write(struct.pack("<I", len(item)) + item)


def python_codecs(message):
    return message.decode("shift_jis").encode("iso2022_jp")


def pick(bench, scratch, count, texts):
    """Messages from the texts in turn, and those that the three agree on."""
    per_text = [cut(t, 2 * count // len(texts) + 1) for t in texts]
    candidates = [m for group in zip(*per_text) for m in group]
    path = os.path.join(scratch, "candidates")
    write_records(path, candidates)
    outputs = records(subprocess.run([bench, "outputs", path], check=True,
                                     stdout=subprocess.PIPE).stdout)
    chosen = []
    for k, m in enumerate(candidates):
        ours, theirs = outputs[2 * k], outputs[2 * k + 1]
        try:
            agree = ours == theirs == python_codecs(m)
        except UnicodeError:
            agree = False
        if agree:
            chosen.append(m)
    return len(candidates), len(chosen), chosen[:count]


def ctypes_contestant(path):
    library = ctypes.CDLL(path)
    convert_all = library.tarnex_convert_all
    size_p = ctypes.POINTER(ctypes.c_size_t)
    convert_all.argtypes = [ctypes.c_uint, ctypes.c_char_p, size_p, ctypes.c_char_p, size_p]
    convert_all.restype = ctypes.c_int
    room = ctypes.create_string_buffer(1 << 16)
    n, m = ctypes.c_size_t(), ctypes.c_size_t()
    n_ref, m_ref = ctypes.byref(n), ctypes.byref(m)

    def convert(message):
        n.value, m.value = len(message), len(room)
        convert_all(BINARY, message, n_ref, room, m_ref)
        return ctypes.string_at(room, m.value)
    return convert


# The calls of library_bench's contestants that are libtarnex's.
CALLS = [
    ("all", "tarnex_convert_all, TARNEX_BINARY"),
    ("stream", "tarnex_init + tarnex_convert, TARNEX_BINARY"),
    ("default", "tarnex_convert_all, flags 0"),
]


class Server:
    """library_bench serving turns, with the libtarnex.so.1 in
    library_dir, or the one that it was built with."""

    def __init__(self, bench, messages, library_dir):
        env = dict(os.environ)
        if library_dir:
            env["LD_LIBRARY_PATH"] = library_dir
        self.process = subprocess.Popen([bench, "serve", messages], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True, env=env)

    def turn(self, call):
        def timed(passes):
            self.process.stdin.write(f"{call} {passes}\n")
            self.process.stdin.flush()
            answer = self.process.stdout.readline().split()
            if not answer:
                sys.exit("library_bench.py: library_bench stopped (its message above)")
            return float(answer[0])
        return timed

    def end(self):
        self.process.stdin.close()
        if self.process.wait() != 0:
            sys.exit("library_bench.py: library_bench failed")


def python_turn(convert, messages):
    def timed(passes):
        start = time.thread_time_ns()
        for _ in range(passes):
            for m in messages:
                convert(m)
        return (time.thread_time_ns() - start) * 1e-9
    return timed


def main():
    bench, library, count, rounds = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
    texts = sys.argv[5:]
    with tempfile.TemporaryDirectory() as scratch:
        cut_count, agreed, messages = pick(bench, scratch, count, texts)
        through_ctypes = ctypes_contestant(library)
        for m in messages:
            if through_ctypes(m) != python_codecs(m):
                sys.exit("library_bench.py: libtarnex through ctypes differs from Python's codecs")
        path = os.path.join(scratch, "messages")
        write_records(path, messages)
        servers = [Server(bench, path, None)]
        contestants = [("libtarnex, " + what, servers[0].turn(call)) for call, what in CALLS]
        contestants += [
            ("glibc iconv(3), SHIFT_JIS to ISO-2022-JP", servers[0].turn("iconv")),
            ("Python's codecs, decode + encode", python_turn(python_codecs, messages)),
            ("libtarnex through ctypes, TARNEX_BINARY", python_turn(through_ctypes, messages)),
        ]
        if os.environ.get("LIB_BASELINE"):
            servers.append(Server(bench, path, os.environ["LIB_BASELINE"]))
            contestants += [("baseline, " + what, servers[1].turn(call)) for call, what in CALLS]
        passes = [max(1, round(0.02 / turn(1))) for _, turn in contestants]
        seconds = [0.0] * len(contestants)
        for r in range(rounds):
            for k in range(len(contestants)):
                c = (k + r) % len(contestants)
                seconds[c] += contestants[c][1](passes[c]) / passes[c]
        for server in servers:
            server.end()

    size = sum(map(len, messages))
    print(f"{len(messages)} messages of {size / len(messages):.0f} bytes on average, from "
          f"{', '.join(os.path.basename(t) for t in texts)} in turn (the three outputs the same on "
          f"{agreed} of {cut_count} cut); {rounds} rounds")
    print(f"{'contestant':56} {'us/message':>10} {'ns/byte':>8} {'x one-shot':>10}")
    for (name, _), s in zip(contestants, seconds):
        per = s / rounds / len(messages)
        print(f"{name:56} {per * 1e6:10.3f} {s / rounds / size * 1e9:8.3f} {s / seconds[0]:10.2f}")


main()
