"""Calls the installed libtarnex.so.1 from Python through ctypes, with no
build step, as a script would: the version against the installed header's,
the header's example, and the generated text (consumer_input.py) at once
and in pieces with little room, against the end-to-end tests' model of the
program; and wrong use answered with an error code.
Usage: ctypes_consumer.py HEADER (the installed tarnex.h); the dynamic
linker finds the library (LD_LIBRARY_PATH where it is not installed)."""
import ctypes
import os
import re
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from consumer_input import text  # noqa: E402
from tarnex_e2e import expected  # noqa: E402

DONE, INPUT_EMPTY, OUTPUT_FULL, ERROR_NULL = 0, 1, 2, -1


class Stream(ctypes.Structure):
    _fields_ = [("private_state", ctypes.c_ulonglong * 8)]


lib = ctypes.CDLL("libtarnex.so.1")
size_p = ctypes.POINTER(ctypes.c_size_t)
lib.tarnex_version.restype = ctypes.c_char_p
lib.tarnex_max_output.restype = ctypes.c_size_t
lib.tarnex_max_output.argtypes = [ctypes.c_size_t, ctypes.c_uint]
lib.tarnex_init.argtypes = [ctypes.POINTER(Stream), ctypes.c_uint]
lib.tarnex_convert.argtypes = [ctypes.POINTER(Stream), ctypes.c_void_p, size_p,
                               ctypes.c_void_p, size_p, ctypes.c_int]
lib.tarnex_convert_all.argtypes = [ctypes.c_uint, ctypes.c_void_p, size_p, ctypes.c_void_p, size_p]


def convert_all(data):
    out = ctypes.create_string_buffer(lib.tarnex_max_output(len(data), 0))
    n, m = ctypes.c_size_t(len(data)), ctypes.c_size_t(len(out))
    status = lib.tarnex_convert_all(0, data, ctypes.byref(n), out, ctypes.byref(m))
    if status != DONE:
        sys.exit(f"tarnex_convert_all returned {status}")
    return out.raw[:m.value]


def convert_in_pieces(data, piece, room):
    stream, out = Stream(), ctypes.create_string_buffer(room)
    lib.tarnex_init(ctypes.byref(stream), 0)
    result, at, status = bytearray(), 0, INPUT_EMPTY
    while status != DONE:
        chunk = data[at:at + piece]
        n, m = ctypes.c_size_t(len(chunk)), ctypes.c_size_t(room)
        status = lib.tarnex_convert(ctypes.byref(stream), chunk, ctypes.byref(n), out,
                                    ctypes.byref(m), at + piece >= len(data))
        if status not in (DONE, INPUT_EMPTY, OUTPUT_FULL):
            sys.exit(f"tarnex_convert returned {status}")
        result += out.raw[:m.value]
        at += n.value
    return bytes(result)


def check(what, got, want):
    if got != want:
        sys.exit(f"ctypes: {what}: got {got[:60]!r}..., want {want[:60]!r}...")


with open(sys.argv[1], encoding="ascii") as header:
    version = re.search(r'#define TARNEX_VERSION "([^"]+)"', header.read()).group(1)
check("tarnex_version()", lib.tarnex_version(), version.encode())
check("the header's example", convert_all(b"\x41\x82\xa0\x0d\x0a"), b"\x41\x1b$B$\"\x1b(B\r\n")
for data in (text(), text(with_end=True)):
    check("tarnex_convert_all", convert_all(data), expected(data))
    for piece, room in ((1, 1), (7, 3), (4096, 64)):
        check(f"pieces of {piece} into room of {room}", convert_in_pieces(data, piece, room), expected(data))
check("a null state", lib.tarnex_init(None, 0), ERROR_NULL)
print("ctypes: version, example, text at once and in pieces, error code are good")
