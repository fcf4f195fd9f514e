"""Files named on the command line, in any script: each name, converted by
name, must give the bytes of the same file on standard input. Under wine
this holds whatever the system's code page (each row runs in a Japanese
and in a Western locale) and wherever quotes stand in the command line that
tarnex.exe splits itself."""
import os
import struct
import unittest

from tarnex_e2e import TARNEX, UNDER_WINE, TempDir, command, expected, run_command

OPEN_FAILED = b"Error: Cannot Open File\r\n"

NAMES = [
    # (what the name has, the name, whether quotes are put in every position
    # of it, or only around it)
    ("ASCII", "plain.txt", False),
    ("kanji", "日本語.txt", False),
    ("hiragana and katakana", "ひらがなカタカナ.txt", False),
    ("half-width katakana", "ﾊﾝｶｸｶﾀｶﾅ.txt", False),
    ("Hangul", "한국어.txt", False),
    ("pairs of surrogates: a kanji and an emoji", "𠮷野家😀.txt", True),
    # Each ends in 0x5C in Shift_JIS, and so does the name: a split going by
    # the bytes of code page 932 reads \" where it is quoted.
    ("last bytes 0x5C in Shift_JIS", "表ソ", True),
    ("blanks first and inside", " 日本 語.txt", True),
    ("a blank, 0x5C trail bytes and a pair", "表 𠮷ソ.txt", True),
]

# Folders whose names end in 0x5C in Shift_JIS, and a path of them longer
# than Windows's old limit of 260 characters (each folder's name is within
# Linux's 255 bytes).
FOLDER = "表"
LONG_FOLDERS = ["長い名前の能" * 13 + str(i) for i in range(4)]
LONG_NAME = "ソ.txt"

# Under wine, the session's Japanese locale, whose code page holds the
# Japanese names but not the Korean one, and a Western one, whose code page
# holds none of them; the session builds both.
WINE_LOCALES = [(os.environ.get("LC_ALL"), 932), (os.environ.get("TARNEX_WINE_WESTERN"), 1252)]


def quotings(name, every_position):
    """Ways of writing name in a Windows command line that the Windows
    rules read back as name: quoted whole; bare where it has no blank; and
    in every position, a quote opened at each position before its first
    blank, or closed at each position after its last, and a quote closed
    and opened again at each position."""
    blanks = [i for i, c in enumerate(name) if c in " \t"]
    forms = ['"%s"' % name] + ([] if blanks else [name])
    if every_position:
        first, last = (blanks[0], blanks[-1] + 1) if blanks else (len(name), 0)
        forms += ['%s"%s"' % (name[:i], name[i:]) for i in range(1, first + 1)]
        forms += ['"%s"%s' % (name[:j], name[j:]) for j in range(last, len(name))]
        forms += ['"%s""%s"' % (name[:k], name[k:]) for k in range(1, len(name))]
    return forms


def in_folder_quotings(folder, name):
    """A name in a folder: the separator where a quote is not next to it,
    and the two backslashes that give one before a quote, the quote
    opening or closing there."""
    return ['"%s\\%s"' % (folder, name),
            '%s\\\\"%s"' % (folder, name),
            '"%s\\\\"%s' % (folder, name.replace(" ", '" "'))]


def locale_env(locale):
    return dict(os.environ, LC_ALL=locale) if locale else None


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


def utf16_hex(line):
    """The launcher's argument: four hex digits for each UTF-16 unit."""
    units = line.encode("utf-16-le", "surrogatepass")
    return "".join("%04X" % u for u in struct.unpack("<%dH" % (len(units) // 2), units))


class Names(unittest.TestCase):
    def setUp(self):
        self.launcher = None
        if UNDER_WINE:
            # Built beside tarnex.exe (tests/e2e/raw_command_line.cpp).
            self.launcher = os.path.join(os.path.dirname(TARNEX[-1]), "raw_command_line.exe")
            self.assertTrue(os.path.exists(self.launcher),
                            "%s is missing: build the Windows program with TARNEX_TESTS=ON" % self.launcher)

    def launch(self, line, stdin=b"", cwd=None, locale=None):
        """Runs exactly this command line, through the launcher, in the
        given locale."""
        argv = TARNEX[:-1] + [self.launcher, utf16_hex(line)]
        return run_command(argv, stdin, cwd=cwd, env=locale_env(locale))

    def run_named(self, argument, stdin, cwd, locale):
        """Runs the program on one argument: under wine, written so in its
        command line after its name; natively, as it is."""
        if UNDER_WINE:
            return self.launch('"%s" %s' % (windows_path(TARNEX[-1]), argument), stdin, cwd, locale)
        return run_command(command([argument]), stdin, cwd=cwd)

    def check_code_page(self, locale, code_page):
        """A program that the launcher starts, as it starts tarnex.exe, must
        have the code page that the locale stands for in the table."""
        status, out, err = self.launch('"%s" code-page' % windows_path(self.launcher), locale=locale)
        self.assertEqual((status, err), (0, b""))
        self.assertEqual(int(out), code_page, "LC_ALL=%s: is that locale built in LOCPATH?" % locale)

    def table(self, d):
        """(what the row shows, the file's path in the folder, the ways of
        naming it)"""
        rows = []
        for what, name, every_position in NAMES:
            forms = quotings(name, every_position) if UNDER_WINE else [name]
            rows.append((what, name, forms))
        os.mkdir(os.path.join(d.dir.name, FOLDER))
        in_folder = FOLDER + "/" + NAMES[-1][1]
        rows.append(("in a folder", in_folder,
                     in_folder_quotings(FOLDER, NAMES[-1][1]) if UNDER_WINE else [in_folder]))
        long_path = "/".join(LONG_FOLDERS + [LONG_NAME])
        os.makedirs(os.path.join(d.dir.name, *LONG_FOLDERS))
        assert len(long_path) > 260
        if UNDER_WINE:
            # Windows takes a path this long with the \\?\ prefix, which
            # needs the whole path; wine takes it without the prefix too.
            absolute = windows_path(os.path.join(d.dir.name, long_path))
            forms = ['"%s"' % long_path.replace("/", "\\"), '"\\\\?\\%s"' % absolute]
        else:
            forms = [long_path]
        rows.append(("path of more than 260 characters", long_path, forms))
        for i, (_, path, _) in enumerate(rows):
            # Text of its own for each file, so that the wrong file shows.
            d.file(path, ("%d: 表示、ソース\r\n" % i).encode("shift_jis") + path.encode("utf-8") + b"\r\n")
        return rows

    def check_rows(self, d, rows, locale):
        for what, path, forms in rows:
            with open(os.path.join(d.dir.name, path), "rb") as f:
                data = f.read()
                f.seek(0)
                on_stdin = run_command(command(["-"]), f, env=locale_env(locale))
            self.assertEqual(on_stdin, (0, expected(data), b""))
            if UNDER_WINE and "/" not in path:
                # Quoted by wine itself, from the Unix arguments, as when it
                # is typed in a Unix shell.
                with self.subTest(locale=locale, name=what, argument="as wine quotes it"):
                    self.assertEqual(run_command(command([path]), cwd=d.dir.name, env=locale_env(locale)), on_stdin)
            for form in forms:
                with self.subTest(locale=locale, name=what, argument=form):
                    self.assertEqual(self.run_named(form, b"", d.dir.name, locale), on_stdin)
        missing = ['存在しない.txt', '"存在 しない.txt"'] if UNDER_WINE else ["存在しない.txt"]
        for form in missing:
            with self.subTest(locale=locale, name="missing file", argument=form):
                self.assertEqual(self.run_named(form, b"A", d.dir.name, locale), (1, b"", OPEN_FAILED))
        for form in ['-', '"-"'] if UNDER_WINE else ["-"]:
            with self.subTest(locale=locale, name="standard input", argument=form):
                self.assertEqual(self.run_named(form, b"\x95\x5c\r\n", d.dir.name, locale),
                                 (0, expected(b"\x95\x5c\r\n"), b""))

    def test_table(self):
        with TempDir() as d:
            rows = self.table(d)
            if not UNDER_WINE:
                self.check_rows(d, rows, None)
                return
            for locale, code_page in WINE_LOCALES:
                with self.subTest(locale=locale):
                    self.check_code_page(locale, code_page)
                self.check_rows(d, rows, locale)


if __name__ == "__main__":
    unittest.main()
