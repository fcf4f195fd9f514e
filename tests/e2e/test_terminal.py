"""Standard input and output on a terminal (a pseudo-terminal here): input
comes a line at a time, and each converted unit is shown at once. Natively
the program reads and writes the terminal itself; under wine the terminal
becomes a Windows console of wine's making."""
import os
import pty
import select
import tempfile
import termios
import time
import unittest

from tarnex_e2e import Processes, command, native_only, wine_only


class TerminalCase(unittest.TestCase):
    """The program's standard input and output on a pseudo-terminal in
    canonical mode, but with no echo, no signals from control keys (0x1A is
    the suspend key) and no output processing, so that what arrives is
    exactly what was written to the terminal. Standard error goes to a
    file: under wine, a helper that the console brings up keeps the
    program's descriptors, and a pipe would not end before the helper
    does."""

    def setUp(self):
        self.master, slave = pty.openpty()
        attrs = termios.tcgetattr(slave)
        attrs[3] &= ~(termios.ECHO | termios.ISIG)
        attrs[1] &= ~termios.OPOST
        termios.tcsetattr(slave, termios.TCSANOW, attrs)
        self.stderr = tempfile.TemporaryFile()
        self.procs = Processes(120).__enter__()
        self.proc = self.procs.start(command(["-"]), stdin=slave, stdout=slave, stderr=self.stderr)
        os.close(slave)

    def tearDown(self):
        try:
            self.procs.__exit__(None, None, None)
        finally:
            self.stderr.close()
            os.close(self.master)

    def errors(self):
        """What the program has written to standard error so far."""
        self.stderr.seek(0)
        return self.stderr.read()

    def type(self, keys):
        os.write(self.master, keys)

    def shown_until(self, enough, timeout):
        """Reads from the terminal until enough(bytes so far) holds or the
        time is up; returns the bytes."""
        got, deadline = b"", time.monotonic() + timeout
        while not enough(got) and time.monotonic() < deadline:
            if select.select([self.master], [], [], 0.1)[0]:
                try:
                    got += os.read(self.master, 1024)
                except OSError:
                    break
        return got

    def shown(self, count, timeout=10):
        """Reads from the terminal until count bytes have come."""
        return self.shown_until(lambda got: len(got) >= count, timeout)

    def nothing_more_shown(self, wait=0.3):
        return not select.select([self.master], [], [], wait)[0]


@native_only
class Terminal(TerminalCase):
    def eof_key(self):
        return bytes([termios.tcgetattr(self.master)[6][termios.VEOF][0]])

    def end_input(self):
        """The end-of-file key at the start of a line: the last unit goes out
        and the program ends, with nothing more read. Returns what it showed
        after the key."""
        self.type(self.eof_key())
        self.assertEqual(self.proc.wait(10), 0)
        return self.shown_until(lambda got: False, 0.3)

    def test_units_shown_as_each_line_is_typed(self):
        self.type(b"\x82\xa0A\n")
        # The line end waits in the window for the next byte; the units
        # before it are already on the screen.
        self.assertEqual(self.shown(9), b"\x1b$B$\"\x1b(BA")
        self.assertTrue(self.nothing_more_shown())
        self.type(b"B\n")
        self.assertEqual(self.shown(3), b"\r\nB")
        self.assertEqual(self.end_input(), b"\r\n")

    def test_end_key_after_text_hands_the_text_over(self):
        self.type(b"\x82\xa0A")
        self.assertTrue(self.nothing_more_shown())
        self.type(self.eof_key())
        # The A waits in the window for the byte after it.
        self.assertEqual(self.shown(5), b"\x1b$B$\"")
        self.assertIsNone(self.proc.poll())
        self.assertEqual(self.end_input(), b"\x1b(BA")

    def test_end_byte_cuts_only_its_line(self):
        self.type(b"A\x1aB\n")
        self.assertTrue(self.nothing_more_shown())
        self.type(b"C\n")
        self.assertEqual(self.shown(2), b"AC")
        self.assertEqual(self.end_input(), b"\r\n")
        self.assertEqual(self.errors(), b"")

    def test_end_byte_at_the_start_of_a_line_ends_the_input(self):
        self.type(b"A\n")
        self.assertEqual(self.shown(1), b"A")
        self.type(b"\x1a\n")
        self.assertEqual(self.proc.wait(10), 0)
        self.assertEqual(self.shown(2), b"\r\n")


HIDE, SHOW = b"\x1b[?25l", b"\x1b[?25h"
LINE_END = b"\r\n"


def drawn_pieces(shown):
    """Splits what wine's console drew into pieces: what it drew with the
    cursor hidden, and each line end that it drew without hiding it.
    Returns the pieces and the bytes after the last whole one."""
    pieces = []
    while shown:
        if shown.startswith(HIDE):
            end = shown.find(SHOW)
            if end < 0:
                break
            pieces.append(shown[len(HIDE):end])
            shown = shown[end + len(SHOW):]
        elif shown.startswith(LINE_END):
            pieces.append(LINE_END)
            shown = shown[len(LINE_END):]
        else:
            break
    return pieces, shown


@wine_only
class WineConsole(TerminalCase):
    """Wine's console on the terminal, in a Japanese locale: wine takes the
    keys in raw mode, hands a line typed in UTF-8 to the program in code
    page 932 when Enter comes, echoes the line, and draws each WriteFile of
    the program with the cursor hidden, so each write is a piece of its own
    after the echo of the line that it answers. A write that only ends a
    line moves the cursor without hiding it. Control keys are echoed as
    ^X."""

    def setUp(self):
        super().setUp()
        # Keys typed before wine's console has taken the terminal would go
        # through the terminal's own line editing.
        deadline = time.monotonic() + 60
        while termios.tcgetattr(self.master)[3] & termios.ICANON:
            if self.proc.poll() is not None:
                self.fail("wine ended before its console took the terminal: %r" % self.errors())
            if time.monotonic() > deadline:
                self.fail("wine's console did not take the terminal")
            time.sleep(0.05)

    def answer(self, line, count, timeout=60):
        """Types line and Enter; returns the first count writes that
        follow the echo of the line."""
        echo = "".join("^" + chr(ord(c) + 64) if c < " " else c for c in line).encode() + LINE_END
        self.type(line.encode() + b"\r")
        shown = self.shown_until(lambda got: len(drawn_pieces(got)[0]) > count, timeout)
        pieces, rest = drawn_pieces(shown)
        self.assertEqual((pieces[:1], rest), ([echo], b""), shown)
        return pieces[1:]

    def end_input(self):
        """Ctrl+Z and Enter at the start of a line, the console's end of
        the input: its read gives nothing. The last unit goes out and the
        program ends, with nothing more read. Returns the last writes."""
        writes = self.answer("\x1a", 1)
        self.assertEqual(self.proc.wait(30), 0)
        return writes

    def test_units_written_as_each_line_is_read(self):
        steps = [
            # (line typed, the program's writes that answer it)
            # Each unit is one write, at once; the line end waits in the
            # window for the next line.
            ("亜唖", [b"\x1b$B0!", b"0\""]),
            # The kanji run is closed in the same write as the line end.
            ("AB", [b"\x1b(B\r\n", b"A", b"B"]),
            # Half-width katakana reaches the program as 0xB1.
            ("ｱ亜", [LINE_END, b"?", b"\x1b$B0!"]),
        ]
        for line, writes in steps:
            self.assertEqual(self.answer(line, len(writes)), writes, line)
            self.assertTrue(self.nothing_more_shown(1), line)
        self.assertEqual(self.end_input(), [b"\x1b(B\r\n"])
        self.assertEqual(self.errors(), b"")

    def test_end_byte_cuts_only_its_line(self):
        self.assertEqual(self.answer("A\x1aB", 0), [])
        self.assertTrue(self.nothing_more_shown(1))
        self.assertEqual(self.answer("C", 2), [b"A", b"C"])
        self.assertEqual(self.end_input(), [LINE_END])
        self.assertEqual(self.errors(), b"")


if __name__ == "__main__":
    unittest.main()
