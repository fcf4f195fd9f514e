"""The command line and the exit statuses."""
import unittest

from tarnex_e2e import TempDir, run

OPEN_FAILED = b"Error: Cannot Open File\r\n"


class CommandLine(unittest.TestCase):
    def test_table(self):
        with TempDir() as d:
            path = d.file("in", b"A\n")
            # The Windows program takes its arguments from one command line
            # that it splits itself: a name with blanks must come out whole,
            # and so must one whose last character is 95 5C in code page 932,
            # which ends its quoted form with what looks like \".
            blanks = d.file("a  b", b"C\n")
            hyo = d.file("\u8868 \u8868", b"D\n")
            cases = [
                # (name, arguments, stdin, status, stdout, stderr)
                ("dash reads standard input", ["-"], b"B\r\n", 0, b"B\r\n", b""),
                ("dash with empty input", ["-"], b"", 0, b"", b""),
                ("missing file", [d.dir.name + "/missing"], b"", 1, b"", OPEN_FAILED),
                ("empty name", [""], b"", 1, b"", OPEN_FAILED),
                ("double dash is a name", ["--"], b"B", 1, b"", OPEN_FAILED),
                ("dash x is a name", ["-x"], b"B", 1, b"", OPEN_FAILED),
                ("directory", [d.dir.name], b"", 1, b"", OPEN_FAILED),
                ("further arguments ignored", [path, "--missing--", "-"], b"B", 0, b"A\r\n", b""),
                ("empty name before a file", ["", path], b"", 1, b"", OPEN_FAILED),
                ("name with blanks", [blanks, "x"], b"", 0, b"C\r\n", b""),
                ("double-byte name ending in 5C", [hyo, "x"], b"", 0, b"D\r\n", b""),
            ]
            for name, args, stdin, status, out, err in cases:
                with self.subTest(name):
                    self.assertEqual(run(args, stdin, cwd=d.dir.name), (status, out, err))

    def test_usage(self):
        status, out, err = run([])
        self.assertEqual((status, out), (2, b""))
        lines = err.split(b"\r\n")
        self.assertEqual(lines[0], b"Usage: tarnex.exe [input_file]")
        self.assertEqual(len(lines), 3, "two lines, each ending in CR LF")
        self.assertTrue(lines[1])
        self.assertEqual(lines[2], b"")
        self.assertNotIn(b"\r\r", err)


if __name__ == "__main__":
    unittest.main()
