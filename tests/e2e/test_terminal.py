"""Standard input and output on a terminal (a pseudo-terminal here): input
comes a line at a time, and each converted unit is shown at once."""
import os
import pty
import select
import subprocess
import termios
import time
import unittest

from tarnex_e2e import command, native_only


@native_only
class Terminal(unittest.TestCase):
    def setUp(self):
        self.master, slave = pty.openpty()
        attrs = termios.tcgetattr(slave)
        # Canonical input, but no echo, no signals from 0x1A and no output
        # processing, so what arrives is exactly what the program wrote.
        attrs[3] &= ~(termios.ECHO | termios.ISIG)
        attrs[1] &= ~termios.OPOST
        termios.tcsetattr(slave, termios.TCSANOW, attrs)
        self.proc = subprocess.Popen(command(["-"]), stdin=slave, stdout=slave, stderr=subprocess.PIPE)
        os.close(slave)

    def tearDown(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait(10)
        os.close(self.master)

    def type(self, line):
        os.write(self.master, line)

    def shown(self, count, timeout=10):
        """Reads from the terminal until count bytes have come."""
        got, deadline = b"", time.monotonic() + timeout
        while len(got) < count and time.monotonic() < deadline:
            if select.select([self.master], [], [], 0.1)[0]:
                try:
                    got += os.read(self.master, 1024)
                except OSError:
                    break
        return got

    def nothing_more_shown(self):
        return not select.select([self.master], [], [], 0.3)[0]

    def end_input(self):
        """The end-of-file key. The last unit goes out at the first; the
        converter reads once more after that, so it ends at the second."""
        eof = bytes([termios.tcgetattr(self.master)[6][termios.VEOF][0]])
        self.type(eof)
        got = self.shown(2)
        self.assertIsNone(self.proc.poll())
        self.type(eof)
        return got

    def test_units_shown_as_each_line_is_typed(self):
        self.type(b"\x82\xa0A\n")
        # The line end waits in the window for the next byte; the units
        # before it are already on the screen.
        self.assertEqual(self.shown(9), b"\x1b$B$\"\x1b(BA")
        self.assertTrue(self.nothing_more_shown())
        self.type(b"B\n")
        self.assertEqual(self.shown(3), b"\r\nB")
        self.assertEqual(self.end_input(), b"\r\n")
        self.assertEqual(self.proc.wait(10), 0)

    def test_end_byte_cuts_only_its_line(self):
        self.type(b"A\x1aB\n")
        self.assertTrue(self.nothing_more_shown())
        self.type(b"C\n")
        self.assertEqual(self.shown(2), b"AC")
        self.assertEqual(self.end_input(), b"\r\n")
        self.assertEqual(self.proc.wait(10), 0)
        self.assertEqual(self.proc.stderr.read(), b"")


if __name__ == "__main__":
    unittest.main()
