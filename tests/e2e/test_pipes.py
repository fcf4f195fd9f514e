"""Standard input and output as pipes: input arriving in timed pieces, a
named pipe as the input file, an output that goes away, non-blocking pipes."""
import os
import socket
import struct
import subprocess
import threading
import time
import unittest

from tarnex_e2e import UNDER_WINE, TempDir, command, expected, random_bytes, run, seeded


def feed_in_pieces(pieces, pause=0.05, args=("-",)):
    """Writes each piece to the program's standard input with a pause
    between, so that each arrives as a read of its own."""
    p = subprocess.Popen(command(args), stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE)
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
    reader.join(60)
    err = p.stderr.read()
    for f in (p.stdout, p.stderr):
        f.close()
    return p.wait(60), out[0], err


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
            p = subprocess.Popen(command([fifo]), stdout=subprocess.PIPE)
            with open(fifo, "wb", buffering=0) as w:
                w.write(b"A\r")
                time.sleep(0.05)
                w.write(b"\nB\x1aC")
            out = p.stdout.read()
            p.stdout.close()
            self.assertEqual((p.wait(60), out), (0, b"A\r\nB"))

    def test_output_that_goes_away(self):
        """Once its output has gone the program stops: it reads no further
        from an endless input, says nothing and ends with status 0."""
        def endless_into_head(_):
            return bash('yes | timeout 30 "$@" - | head -1 > /dev/null; exit ${PIPESTATUS[1]}')

        def zero_device_into_head(_):
            return bash('timeout 30 "$@" | head -c 10 > /dev/null; exit ${PIPESTATUS[0]}', "/dev/zero")

        def reader_leaves(_):
            with subprocess.Popen(["yes"], stdout=subprocess.PIPE) as yes:
                p = subprocess.Popen(command(["-"]), stdin=yes.stdout, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE)
                yes.stdout.close()
                p.stdout.read(10)
                p.stdout.close()
                return finish(p)

        def socket_reset_by_peer(_):
            with socket.create_server(("127.0.0.1", 0)) as server, \
                    socket.create_connection(server.getsockname()) as ours, \
                    subprocess.Popen(["yes"], stdout=subprocess.PIPE) as yes:
                peer, _ = server.accept()
                p = subprocess.Popen(command(["-"]), stdin=yes.stdout, stdout=ours, stderr=subprocess.PIPE)
                yes.stdout.close()
                peer.recv(10)
                # A zero linger time makes close send a reset, not an orderly end.
                peer.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
                peer.close()
                return finish(p)

        for run_case in [endless_into_head, zero_device_into_head, reader_leaves, socket_reset_by_peer]:
            with self.subTest(run_case.__name__):
                self.assertEqual(run_case(None), (0, b""))

    def test_non_blocking_pipes(self):
        """A parent may leave either pipe non-blocking; the program waits on
        it instead of taking a refused request for the end or a failure."""
        data = random_bytes(seeded(6), 300000)
        for side in ["input", "output"]:
            with self.subTest(side):
                read_end, write_end = os.pipe()
                os.set_blocking(read_end if side == "input" else write_end, False)
                if side == "input":
                    p = subprocess.Popen(command(["-"]), stdin=read_end, stdout=subprocess.PIPE,
                                         stderr=subprocess.PIPE)
                    os.close(read_end)
                    got = []
                    reader = threading.Thread(target=lambda: got.append(p.stdout.read()))
                    reader.start()
                    time.sleep(0.3)  # the program finds the pipe empty at first
                    with open(write_end, "wb") as w:
                        for i in range(0, len(data), 50000):
                            w.write(data[i:i + 50000])
                            w.flush()
                            time.sleep(0.02)
                    reader.join(60)
                    p.stdout.close()
                    out = got[0]
                else:
                    p = subprocess.Popen(command(["-"]), stdin=subprocess.PIPE, stdout=write_end,
                                         stderr=subprocess.PIPE)
                    os.close(write_end)
                    feeder = threading.Thread(target=lambda: (p.stdin.write(data), p.stdin.close()))
                    feeder.start()
                    chunks = []
                    with open(read_end, "rb", buffering=0) as r:
                        while chunk := r.read(4096):  # slowly, so that the pipe fills
                            chunks.append(chunk)
                            time.sleep(0.001)
                    feeder.join(60)
                    out = b"".join(chunks)
                self.assertEqual(finish(p), (0, b""))
                self.assertEqual(out, expected(data))


def bash(script, *args):
    """Runs the program through bash, for pipelines; returns (status, stderr)."""
    p = subprocess.run(["bash", "-c", script, "bash"] + command(args), capture_output=True, timeout=60)
    return p.returncode, p.stderr


def finish(p, seconds=30):
    """Waits for a started program; returns (status, standard error). One
    that is still running after the given time is stopped."""
    try:
        status = p.wait(seconds)
    except subprocess.TimeoutExpired:
        p.kill()
        p.wait()
        status = "still running after %d s" % seconds
    err = p.stderr.read()
    p.stderr.close()
    return status, err

if __name__ == "__main__":
    unittest.main()
