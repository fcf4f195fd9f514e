"""Standard input and output as pipes: input arriving in timed pieces, a
named pipe as the input file, an output that goes away, non-blocking pipes."""
import os
import shutil
import socket
import struct
import subprocess
import threading
import time
import unittest

from tarnex_e2e import UNDER_WINE, Processes, TempDir, command, expected, random_bytes, run, run_command, seeded

PIPE = subprocess.PIPE

# The first three waits for a non-blocking standard input are interrupted;
# each must be taken up again. Some processors' Linux has only ppoll.
INTERRUPTED_POLLS = ["strace", "-o", "/dev/null", "-e", "inject=?poll,ppoll:error=EINTR:when=1..3"]


def feed_in_pieces(pieces, pause=0.05, args=("-",)):
    """Writes each piece to the program's standard input with a pause
    between, so that each arrives as a read of its own."""
    with Processes() as procs:
        p = procs.start(command(args), stdin=PIPE, stdout=PIPE, stderr=PIPE)
        out = []
        reader = threading.Thread(target=lambda: out.append(p.stdout.read()))
        reader.start()
        try:
            for piece in pieces:
                p.stdin.write(piece)
                p.stdin.flush()
                time.sleep(pause)
            p.stdin.close()
        except BrokenPipeError:
            pass  # the program has stopped reading: an end byte came
        reader.join()
        err = p.stderr.read()
        status = p.wait()
    return status, out[0], err


def write_all(fd, pieces, pause=0):
    """Writes each piece to fd, which is blocking, with a pause after each,
    then closes it; a reader that is killed ends the writing."""
    try:
        with open(fd, "wb", buffering=0) as w:
            for piece in pieces:
                w.write(piece)
                time.sleep(pause)
    except BrokenPipeError:
        pass


class Pipes(unittest.TestCase):
    def test_pieces(self):
        cases = [
            # (name, pieces, standard output)
            ("cr then other byte", [b"A\r", b"B"], b"A\rB"),
            ("cr then lf", [b"A\r", b"\nB"], b"A\r\nB"),
            ("cr at the end of the input", [b"A\r"], b"A\r"),
            ("pair split between pieces", [b"A\x82", b"\xa0B"], b"A\x1b$B$\"\x1b(BB"),
            ("end byte ends for good", [b"A\x1aB\r\n", b"C"], b"A"),
            ("end byte after a held cr", [b"A\r", b"\x1aB", b"C"], b"A\r"),
        ]
        for name, pieces, out in cases:
            with self.subTest(name):
                self.assertEqual(feed_in_pieces(pieces), (0, out, b""))

    def test_random_pieces_against_model(self):
        rng = seeded(3)
        data = random_bytes(rng, 30000)
        pieces, i = [], 0
        while i < len(data):
            n = rng.choice([1, 2, 3, 100, 4095, 4096, 4097, 5000])
            pieces.append(data[i:i + n])
            i += n
        status, out, _ = feed_in_pieces(pieces, pause=0.002)
        self.assertEqual(status, 0)
        self.assertEqual(out, expected(data))

    def test_whole_input_at_once(self):
        data = random_bytes(seeded(4), 200000, end_byte=True)
        self.assertEqual(run(["-"], data), (0, expected(data), b""))

    def test_named_pipe_as_input_file(self):
        with TempDir() as d:
            fifo = os.path.join(d.dir.name, "fifo")
            os.mkfifo(fifo)
            # Opened to read and write, the pipe has a writer before the
            # program opens it (which then waits for nothing, and never reads
            # the end of the input too early), and keeps what is written
            # until the program has read it, however late it opens the pipe.
            # The 0x1A ends the input without the pipe being closed.
            fd = os.open(fifo, os.O_RDWR)
            try:
                with Processes() as procs:
                    p = procs.start(command([fifo]), stdout=PIPE)
                    os.write(fd, b"A\r")
                    time.sleep(0.05)
                    os.write(fd, b"\nB\x1aC")
                    out = p.stdout.read()
                    status = p.wait()
            finally:
                os.close(fd)
            self.assertEqual((status, out), (0, b"A\r\nB"))

    def test_output_that_goes_away(self):
        """Once its output has gone the program stops: it reads no further
        from an endless input, says nothing and ends with status 0."""
        def endless_into_head():
            return bash('yes | "$@" - | head -1 > /dev/null; exit ${PIPESTATUS[1]}')

        def zero_device_into_head():
            return bash('"$@" | head -c 10 > /dev/null; exit ${PIPESTATUS[0]}', "/dev/zero")

        def reader_leaves():
            with Processes(30) as procs:
                yes = procs.start(["yes"], stdout=PIPE)
                p = procs.start(command(["-"]), stdin=yes.stdout, stdout=PIPE, stderr=PIPE)
                yes.stdout.close()
                p.stdout.read(10)
                p.stdout.close()
                return p.wait(), p.stderr.read()

        def socket_reset_by_peer():
            with socket.create_server(("127.0.0.1", 0)) as server, \
                    socket.create_connection(server.getsockname()) as ours, \
                    Processes(30) as procs:
                peer, _ = server.accept()
                yes = procs.start(["yes"], stdout=PIPE)
                p = procs.start(command(["-"]), stdin=yes.stdout, stdout=ours, stderr=PIPE)
                yes.stdout.close()
                peer.recv(10)
                # A zero linger time makes close send a reset, not an orderly end.
                peer.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
                peer.close()
                return p.wait(), p.stderr.read()

        for run_case in [endless_into_head, zero_device_into_head, reader_leaves, socket_reset_by_peer]:
            with self.subTest(run_case.__name__):
                self.assertEqual(run_case(), (0, b""))

    def test_non_blocking_pipes(self):
        """A parent may leave either pipe non-blocking; the program waits on
        it instead of taking a refused request for the end or a failure.
        A program that stops reading or writing is killed at the bound,
        which ends the writes and reads on this side too."""
        data = random_bytes(seeded(6), 300000)
        for side in ["input", "output"]:
            with self.subTest(side), Processes(30) as procs:
                read_end, write_end = os.pipe()
                os.set_blocking(read_end if side == "input" else write_end, False)
                if side == "input":
                    p = procs.start(command(["-"]), stdin=read_end, stdout=PIPE, stderr=PIPE)
                    os.close(read_end)
                    got = []
                    reader = threading.Thread(target=lambda: got.append(p.stdout.read()))
                    reader.start()
                    time.sleep(0.3)  # the program finds the pipe empty at first
                    write_all(write_end, [data[i:i + 50000] for i in range(0, len(data), 50000)], 0.02)
                    reader.join()
                    out = got[0]
                else:
                    p = procs.start(command(["-"]), stdin=PIPE, stdout=write_end, stderr=PIPE)
                    os.close(write_end)
                    feeder = threading.Thread(target=write_all, args=(os.dup(p.stdin.fileno()), [data]))
                    feeder.start()
                    p.stdin.close()
                    chunks = []
                    with open(read_end, "rb", buffering=0) as r:
                        while chunk := r.read(4096):  # slowly, so that the pipe fills
                            chunks.append(chunk)
                            time.sleep(0.001)
                    feeder.join()
                    out = b"".join(chunks)
                status, err = p.wait(), p.stderr.read()
                self.assertEqual((status, err), (0, b""))
                self.assertEqual(out, expected(data))

    def test_waits_on_an_empty_non_blocking_input(self):
        """A non-blocking standard input that stays empty for a second, then
        is fed and closed: the program waits for it in poll, not in a loop of
        refused reads, so its processor time stays far below that second;
        and a wait that a signal interrupts is taken up again."""
        data = random_bytes(seeded(7), 20000)
        cases = [("waits", [])]
        if not UNDER_WINE and shutil.which("strace"):
            cases.append(("interrupted waits", INTERRUPTED_POLLS))
        for name, prefix in cases:
            with self.subTest(name), Processes(30) as procs:
                read_end, write_end = os.pipe()
                os.set_blocking(read_end, False)
                p = procs.start(prefix + command(["-"]), stdin=read_end, stdout=PIPE, stderr=PIPE)
                os.close(read_end)
                time.sleep(1)
                write_all(write_end, [data])
                out, err = p.stdout.read(), p.stderr.read()
                _, status, usage = os.wait4(p.pid, 0)
                p.returncode = os.waitstatus_to_exitcode(status)
                self.assertEqual((p.returncode, err), (0, b""))
                self.assertEqual(out, expected(data))
                self.assertLess(usage.ru_utime + usage.ru_stime, 0.25,
                                "processor time, seconds, for a second of waiting and the conversion")


def bash(script, *args):
    """Runs the program through bash, for pipelines; returns (status, stderr)."""
    status, _, err = run_command(["bash", "-c", script, "bash"] + command(args), seconds=30)
    return status, err


if __name__ == "__main__":
    unittest.main()
