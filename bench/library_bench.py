"""libtarnex, glibc's iconv and Python's codecs on messages of about 1 KB,
converted one at a time in process, taking turns in one run.

    library_bench.py LIBRARY_BENCH LIBTARNEX MESSAGE_COUNT ROUNDS TEXT...

Cuts messages of whole lines, up to 1024 bytes each, from the start of each
TEXT (bench's inputs), taking them from the texts in turn; keeps those on
which libtarnex (TARNEX_BINARY), iconv and Python's codecs give the same
bytes, up to MESSAGE_COUNT. Then each round every contestant converts every
message once, in an order that rotates each round, so that a machine whose
speed drifts slows them alike: the C contestants in LIBRARY_BENCH (the
program bench/library_bench.c, which checks their outputs first), Python's
codecs and libtarnex through ctypes (LIBTARNEX, the shared object) here.
Each turn is timed by its own thread's CPU time; the report gives the
totals as microseconds a message and as multiples of libtarnex's one-shot
call.
"""
import ctypes
import os
import struct
import subprocess
import sys
import tempfile
import time

LIMIT = 1024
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
    """Messages in turn from each text, as many as the three agree on."""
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


def python_turn(convert, messages):
    start = time.thread_time_ns()
    for m in messages:
        convert(m)
    return (time.thread_time_ns() - start) * 1e-9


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
        server = subprocess.Popen([bench, "serve", path], stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, text=True)

        def served(name):
            def turn():
                server.stdin.write(name + "\n")
                server.stdin.flush()
                answer = server.stdout.readline().split()
                if not answer:
                    sys.exit("library_bench.py: library_bench stopped (its message above)")
                return float(answer[0])
            return turn

        contestants = [
            ("libtarnex, tarnex_convert_all, TARNEX_BINARY", served("all")),
            ("libtarnex, tarnex_init + tarnex_convert, TARNEX_BINARY", served("stream")),
            ("libtarnex, tarnex_convert_all, flags 0", served("default")),
            ("glibc iconv(3), SHIFT_JIS to ISO-2022-JP", served("iconv")),
            ("Python's codecs, decode + encode", lambda: python_turn(python_codecs, messages)),
            ("libtarnex through ctypes, TARNEX_BINARY", lambda: python_turn(through_ctypes, messages)),
        ]
        seconds = [0.0] * len(contestants)
        for r in range(rounds):
            for k in range(len(contestants)):
                c = (k + r) % len(contestants)
                seconds[c] += contestants[c][1]()
        server.stdin.close()
        if server.wait() != 0:
            sys.exit("library_bench.py: library_bench failed")

    size = sum(map(len, messages))
    print(f"{len(messages)} messages of {size / len(messages):.0f} bytes on average, from "
          f"{', '.join(os.path.basename(t) for t in texts)} in turn (the three outputs the same on "
          f"{agreed} of {cut_count} cut); {rounds} rounds")
    print(f"{'contestant':56} {'us/message':>10} {'ns/byte':>8} {'x first':>8}")
    for (name, _), s in zip(contestants, seconds):
        per = s / rounds / len(messages)
        print(f"{name:56} {per * 1e6:10.3f} {s / rounds / size * 1e9:8.3f} {s / seconds[0]:8.2f}")


main()
