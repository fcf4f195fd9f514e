"""Standard input and output as pipes: input arriving in timed pieces, a
named pipe as the input file, a reader that goes away."""
import os
import subprocess
import threading
import time
import unittest

from tarnex_e2e import TempDir, command, expected, random_bytes, run, seeded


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

    def test_reader_that_goes_away(self):
        """Output to a pipe whose reader exits: the whole input is still read,
        nothing is reported, status 0."""
        data = (b"\x82\xa0abc\r\n" * 200000)
        p = subprocess.Popen(command(["-"]), stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE)
        def feed():
            p.stdin.write(data)  # blocks for ever if the program stops reading
            p.stdin.close()
        writer = threading.Thread(target=feed)
        writer.start()
        p.stdout.read(10)
        p.stdout.close()
        writer.join(60)
        self.assertFalse(writer.is_alive(), "the input was not read to its end")
        self.assertEqual(p.wait(60), 0)
        self.assertEqual(p.stderr.read(), b"")
        p.stderr.close()


if __name__ == "__main__":
    unittest.main()
