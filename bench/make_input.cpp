// Writes a reproducible Shift_JIS text of about SIZE bytes for the benchmark:
//
//   make_input KIND SIZE SEED > file
//
//   ascii   source code: ASCII lines with LF ends, a Japanese comment now
//           and then
//   kanji   prose: long paragraphs of kanji, hiragana, katakana and
//           punctuation, CR LF ends, an ASCII number now and then
//   mixed   notes and mail: short CR LF lines where Japanese phrases, ASCII
//           words, numbers and full-width punctuation alternate
//   dict    a Japanese-English dictionary: short LF lines of a headword in
//           kanji (or katakana), its reading in hiragana between ASCII
//           brackets and an English gloss between slashes, changing script
//           every few bytes
//   edict   a dictionary as EDICT has it, the way real entries go: CR LF
//           lines of a headword of one to four kanji (or a word in kana
//           alone, with no reading), its reading in kana between ASCII
//           brackets, then a gloss list between slashes with its part of
//           speech and now and then (P), mostly 20 to 80 bytes of English
//   man     manual pages as roff source: LF lines, a macro line (.TH, .SH,
//           .TP, .B, .PP, .BR ...) before or between lines of kanji prose
//           with ASCII option names, paths, quoted strings and numbers in
//           it, lines of 20 to 80 bytes; font changes are macro lines, as
//           the text has no backslash
//   soup    not text: bytes biased towards line ends, lead, trail and kana
//           bytes, NUL and broken pairs, with no 0x1A; only its converted
//           checksum is looked at, as a check on the stream edges
//
// Every double-byte character comes from the parts of JIS X 0208 that all
// the usual converters map the same way, and in the four texts no byte is a
// backslash, a tilde, a half-width katakana, NUL or 0x1A, so that the peers
// in the benchmark accept the whole input and agree with each other. The text is
// cut after the last whole line that fits, so a file never ends inside a
// character. The same arguments always give the same bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct rng {
    std::uint64_t state;
};

// splitmix64: fixed arithmetic, so the bytes do not depend on the library.
std::uint64_t next(rng *r)
{
    std::uint64_t z = (r->state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

unsigned below(rng *r, unsigned n)
{
    return (unsigned)(next(r) % n);
}

int chance(rng *r, unsigned percent)
{
    return below(r, 100) < percent;
}

// JIS X 0208 row and cell (1-94) as a Shift_JIS pair.
void put_jis(std::string *out, unsigned row, unsigned cell)
{
    unsigned lead = row <= 62 ? (row + 1) / 2 + 0x80 : (row + 1) / 2 + 0xC0;
    unsigned trail;
    if (row % 2 == 0)
        trail = cell + 0x9E;
    else
        trail = cell + (cell <= 63 ? 0x3F : 0x40);
    *out += (char)lead;
    *out += (char)trail;
}

// Kanji from the full rows 16-46 (first level) and 48-83 (second level);
// a few hundred common ones come up far more often, as in real text.
void put_kanji(rng *r, std::string *out)
{
    unsigned n = chance(r, 80) ? below(r, 400) : below(r, (46 - 16 + 1 + 83 - 48 + 1) * 94);
    unsigned row = n / 94 + 16;
    if (row >= 47)
        row++;
    put_jis(out, row, n % 94 + 1);
}

void put_hiragana(rng *r, std::string *out)
{
    put_jis(out, 4, below(r, 83) + 1);
}

void put_katakana(rng *r, std::string *out)
{
    put_jis(out, 5, below(r, 86) + 1);
}

// Inside a sentence 、 ・ ー; at its end 。 ！ ？
void put_punctuation(rng *r, std::string *out, int sentence_end)
{
    static const unsigned char inner[] = {0x02, 0x06, 0x1C, 0x1C, 0x02};
    static const unsigned char ends[] = {0x03, 0x03, 0x03, 0x0A, 0x09};
    const unsigned char *set = sentence_end ? ends : inner;
    put_jis(out, 1, set[below(r, 5)]);
}

void put_fullwidth_digit(rng *r, std::string *out)
{
    put_jis(out, 3, 0x10 + below(r, 10));
}

void put_ascii_word(rng *r, std::string *out)
{
    static const char *const words[] = {
        "file", "data", "server", "update", "OK", "API", "version", "test", "mail",
        "Windows", "user", "log", "error", "build", "release", "config", "path", "PDF",
        "UTF-8", "JIS", "CPU", "memory", "network", "backup", "the", "and", "to", "of",
    };
    *out += words[below(r, sizeof words / sizeof *words)];
}

void put_number(rng *r, std::string *out)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%u", below(r, chance(r, 50) ? 100 : 100000));
    *out += buf;
}

// A phrase of hiragana with kanji compounds and katakana loan words in it.
void put_japanese_phrase(rng *r, std::string *out, unsigned chars)
{
    for (unsigned i = 0; i < chars;) {
        unsigned pick = below(r, 100), run;
        if (pick < 40) {
            run = 1 + below(r, 3);
            for (unsigned k = 0; k < run; k++)
                put_kanji(r, out);
        } else if (pick < 90) {
            run = 1 + below(r, 4);
            for (unsigned k = 0; k < run; k++)
                put_hiragana(r, out);
        } else {
            run = 2 + below(r, 5);
            for (unsigned k = 0; k < run; k++)
                put_katakana(r, out);
        }
        i += run;
    }
}

void prose_line(rng *r, std::string *line)
{
    unsigned sentences = 2 + below(r, 6);
    for (unsigned s = 0; s < sentences; s++) {
        unsigned clauses = 1 + below(r, 3);
        for (unsigned c = 0; c < clauses; c++) {
            put_japanese_phrase(r, line, 6 + below(r, 18));
            if (chance(r, 4)) {
                put_number(r, line);
                put_kanji(r, line);
            }
            if (c + 1 < clauses)
                put_punctuation(r, line, 0);
        }
        put_punctuation(r, line, 1);
    }
    *line += "\r\n";
}

void mixed_line(rng *r, std::string *line)
{
    if (chance(r, 8)) {
        *line += "\r\n";
        return;
    }
    unsigned pieces = 1 + below(r, 6);
    for (unsigned p = 0; p < pieces; p++) {
        unsigned pick = below(r, 100);
        if (pick < 45) {
            put_japanese_phrase(r, line, 2 + below(r, 10));
        } else if (pick < 75) {
            if (!line->empty() && chance(r, 60))
                *line += ' ';
            put_ascii_word(r, line);
            if (chance(r, 50))
                *line += ' ';
        } else if (pick < 85) {
            put_number(r, line);
        } else if (pick < 92) {
            put_fullwidth_digit(r, line);
            put_kanji(r, line);
        } else {
            put_punctuation(r, line, chance(r, 50));
        }
    }
    if (chance(r, 60))
        put_punctuation(r, line, 1);
    *line += "\r\n";
}

// One entry in the shape of EDICT: "漢字 [かんじ] /(n) kanji/Chinese characters/".
// Loan words in katakana have no reading.
void dictionary_line(rng *r, std::string *line)
{
    static const char *const parts[] = {"(n) ", "(n) ", "(v5r,vt) ", "(adj-i) ", "(adj-na) ",
                                        "(adv) ", "(vs) ", ""};
    static const char *const words[] = {
        "to", "be", "the", "a", "of", "person", "thing", "place", "time", "water", "light",
        "write", "read", "open", "close", "large", "small", "road", "mountain", "river",
        "heart", "book", "study", "language", "number", "work", "change", "return", "power",
        "form", "sound", "colour", "door", "state", "high", "low", "early", "quiet",
    };
    if (chance(r, 12)) {
        for (unsigned k = 0, n = 2 + below(r, 5); k < n; k++)
            put_katakana(r, line);
    } else {
        for (unsigned k = 0, n = 1 + below(r, 3); k < n; k++)
            put_kanji(r, line);
        if (chance(r, 30))
            for (unsigned k = 0, n = 1 + below(r, 2); k < n; k++)
                put_hiragana(r, line);
        *line += " [";
        for (unsigned k = 0, n = 2 + below(r, 6); k < n; k++)
            put_hiragana(r, line);
        *line += "]";
    }
    *line += " /";
    *line += parts[below(r, sizeof parts / sizeof *parts)];
    for (unsigned g = 0, glosses = 1 + below(r, 3); g < glosses; g++) {
        for (unsigned k = 0, n = 1 + below(r, 3); k < n; k++) {
            if (k > 0)
                *line += ' ';
            *line += words[below(r, sizeof words / sizeof *words)];
        }
        *line += '/';
    }
    *line += "\n";
}

template <std::size_t n>
const char *pick(rng *r, const char *const (&words)[n])
{
    return words[below(r, n)];
}

const char *english_word(rng *r)
{
    static const char *const words[] = {
        "to", "be", "the", "a", "of", "in", "person", "thing", "place", "time", "water",
        "light", "write", "read", "open", "close", "large", "small", "road", "mountain",
        "river", "heart", "book", "study", "language", "number", "work", "change", "return",
        "power", "form", "sound", "colour", "door", "state", "high", "low", "early", "quiet",
        "sub-", "Asia", "zinc", "repair", "enzyme", "test", "system", "name", "common",
        "sense", "basic", "knowledge", "rough-looking", "tie", "up", "bind", "sum", "total",
        "amount", "one's", "someone", "something", "(e.g. a door)", "(of a person)",
    };
    return pick(r, words);
}

// The reading of a headword: one or two kana a kanji, now and then in
// katakana.
void put_reading(rng *r, std::string *line, unsigned kanji, unsigned tail)
{
    int katakana = chance(r, 5);
    for (unsigned k = 0, n = kanji + below(r, kanji + 1) + tail; k < n; k++)
        katakana ? put_katakana(r, line) : put_hiragana(r, line);
}

// A gloss list of about TARGET bytes: "(n) sub-/Asia/(P)/", senses numbered
// now and then.
void put_glosses(rng *r, std::string *line, unsigned target)
{
    static const char *const parts[] = {"(n) ", "(n) ", "(n) ", "(v5r,vt) ", "(v1,vi) ",
                                        "(adj-i) ", "(adj-na) ", "(adv) ", "(n,vs) ",
                                        "(exp) ", "(n) (comp) ", "(adj-no,n) "};
    std::size_t start = line->size();
    int senses = chance(r, 12);
    *line += '/';
    for (unsigned sense = 1; line->size() - start < target; sense++) {
        if (sense == 1 || senses)
            *line += pick(r, parts);
        if (senses) {
            char number[8];
            std::snprintf(number, sizeof number, "(%u) ", sense);
            *line += number;
        }
        for (unsigned g = 0, glosses = 1 + below(r, 2); g < glosses; g++) {
            for (unsigned k = 0, n = 1 + below(r, 3); k < n; k++) {
                if (k > 0)
                    *line += ' ';
                *line += english_word(r);
            }
            *line += '/';
        }
    }
    if (chance(r, 9))
        *line += "(P)/";
}

// "亜鉛 [あえん] /(n) zinc (Zn)/(P)/"; a word written in kana alone has no
// reading: "アイス /(n) ice/(P)/".
void edict_line(rng *r, std::string *line)
{
    static const unsigned kanji_counts[] = {1, 2, 2, 2, 2, 3, 3, 4};
    unsigned what = below(r, 100);
    if (what < 18) {
        for (unsigned k = 0, n = 3 + below(r, 7); k < n; k++)
            put_katakana(r, line);
    } else if (what < 24) {
        for (unsigned k = 0, n = 2 + below(r, 5); k < n; k++)
            put_hiragana(r, line);
    } else {
        unsigned kanji = kanji_counts[below(r, sizeof kanji_counts / sizeof *kanji_counts)];
        unsigned tail = chance(r, 30) ? 1 + below(r, 2) : 0;
        for (unsigned k = 0; k < kanji; k++)
            put_kanji(r, line);
        for (unsigned k = 0; k < tail; k++)
            put_hiragana(r, line);
        *line += " [";
        put_reading(r, line, kanji, tail);
        *line += ']';
    }
    *line += ' ';
    put_glosses(r, line, 8 + below(r, 30) + (chance(r, 30) ? below(r, 80) : 0));
    *line += "\r\n";
}

const char *option_name(rng *r)
{
    static const char *const options[] = {
        "-a", "-f", "-n", "-v", "-r", "-o", "--all", "--force", "--verbose", "--help",
        "--version", "--recursive", "--output", "--no-clobber", "--dry-run", "--file=FILE",
    };
    return pick(r, options);
}

// An ASCII word in the prose of a manual page: an option, a command, a
// path, a number or a quoted string.
void put_manual_word(rng *r, std::string *line)
{
    static const char *const words[] = {
        "ls", "tar", "gzip", "mount", "/etc/passwd", "/dev/null", "NULL", "EOF", "UID",
        "PATH", "HOME", "root", "POSIX", "GNU", "ftp", "mtime", "SIGTERM", "stdin",
    };
    unsigned what = below(r, 100);
    if (what < 35) {
        *line += option_name(r);
    } else if (what < 70) {
        *line += pick(r, words);
    } else if (what < 85) {
        put_number(r, line);
    } else {
        *line += '"';
        *line += pick(r, words);
        *line += '"';
    }
}

// A line of prose: Japanese phrases with ASCII words between spaces.
void manual_prose(rng *r, std::string *line)
{
    unsigned target = 16 + below(r, 55);
    std::size_t start = line->size();
    while (line->size() - start < target) {
        put_japanese_phrase(r, line, 2 + below(r, 10));
        if (chance(r, 45)) {
            *line += ' ';
            put_manual_word(r, line);
            *line += ' ';
        } else {
            put_punctuation(r, line, chance(r, 40));
        }
    }
    *line += '\n';
}

void manual_heading(rng *r, std::string *line)
{
    static const char *const names[] = {"LS", "TAR", "MOUNT", "CRONTAB", "PASSWD", "GZIP"};
    *line += ".TH ";
    *line += pick(r, names);
    *line += ' ';
    put_number(r, line);
    *line += " \"2021-06-";
    put_number(r, line);
    *line += "\" \"GNU\" \"";
    put_japanese_phrase(r, line, 4 + below(r, 4));
    *line += "\"\n.SH ";
    put_japanese_phrase(r, line, 2 + below(r, 3));
    *line += '\n';
}

// A synopsis line, all ASCII: ".BI tar " [-v] [--file=FILE] " FILE ...".
void manual_synopsis(rng *r, std::string *line)
{
    static const char *const commands[] = {"tar", "ls", "mount", "gzip", "crontab"};
    *line += ".BI ";
    *line += pick(r, commands);
    for (unsigned k = 0, n = 1 + below(r, 5); k < n; k++) {
        *line += " [";
        *line += option_name(r);
        *line += ']';
    }
    *line += " \" FILE ...\"\n";
}

// Macro lines alone, or before the line that they set: a section, a tagged
// option, a paragraph, a word in bold or italics, a reference.
void manual_line(rng *r, std::string *line)
{
    static const char *const fonts[] = {".B ", ".I ", ".BR ", ".IR ", ".BI "};
    static const char *const breaks[] = {".PP\n", ".IP\n", ".RS\n", ".RE\n", ".br\n", ".sp\n"};
    unsigned what = below(r, 1000);
    if (what < 3) {
        manual_heading(r, line);
    } else if (what < 50) {
        *line += ".SH ";
        put_japanese_phrase(r, line, 2 + below(r, 4));
        *line += '\n';
    } else if (what < 170) {
        *line += ".TP\n.B ";
        *line += option_name(r);
        if (chance(r, 40)) {
            *line += ", ";
            *line += option_name(r);
        }
        *line += '\n';
    } else if (what < 270) {
        *line += pick(r, breaks);
    } else if (what < 450) {
        *line += pick(r, fonts);
        put_manual_word(r, line);
        if (chance(r, 30))
            *line += " (1),";
        *line += '\n';
        if (chance(r, 60))
            return;
    } else if (what < 570) {
        manual_synopsis(r, line);
        return;
    }
    manual_prose(r, line);
}

const char *code_name(rng *r)
{
    static const char *const names[] = {
        "count", "buffer", "size", "index", "next", "result", "value", "length", "offset",
        "table", "state", "stream", "block", "limit", "first", "last", "flags", "entry",
    };
    return names[below(r, sizeof names / sizeof *names)];
}

const char *code_operator(rng *r)
{
    static const char *const ops[] = {" = ", " + ", " - ", " * ", " == ", " != ", " < ",
                                      " >= ", " & ", " | ", " << "};
    return ops[below(r, sizeof ops / sizeof *ops)];
}

// A comment line, in Japanese or in English words.
void code_comment(rng *r, std::string *line)
{
    *line += "// ";
    if (chance(r, 40))
        put_japanese_phrase(r, line, 4 + below(r, 12));
    else
        for (unsigned k = 0, words = 3 + below(r, 8); k < words; k++) {
            *line += code_name(r);
            *line += k + 1 < words ? " " : ".";
        }
    *line += "\n";
}

void code_block_opening(rng *r, std::string *line)
{
    *line += chance(r, 50) ? "if (" : "while (";
    *line += code_name(r);
    *line += code_operator(r);
    put_number(r, line);
    *line += ") {\n";
}

// A declaration (with a type) or an expression statement, now and then
// with a comment after it.
void code_statement(rng *r, std::string *line, int declaration)
{
    static const char *const types[] = {"int", "unsigned", "std::size_t", "long", "char *",
                                        "const char *", "bool", "double"};
    if (declaration) {
        *line += types[below(r, sizeof types / sizeof *types)];
        *line += ' ';
    }
    *line += code_name(r);
    *line += "_";
    *line += code_name(r);
    for (unsigned k = 0, terms = below(r, 4); k < terms; k++) {
        *line += code_operator(r);
        if (chance(r, 30))
            put_number(r, line);
        else
            *line += code_name(r);
        if (chance(r, 15)) {
            *line += "[";
            *line += code_name(r);
            *line += "]";
        }
    }
    *line += ';';
    if (chance(r, 5)) {
        *line += "  // ";
        put_japanese_phrase(r, line, 3 + below(r, 8));
    } else if (chance(r, 5)) {
        *line += "  // \"";
        *line += code_name(r);
        *line += "\"";
    }
    *line += "\n";
}

void code_line(rng *r, std::string *line, unsigned *depth)
{
    unsigned pick = below(r, 100);
    if (pick < 6 && *depth > 0)
        (*depth)--;
    line->append(4 * *depth, ' ');
    if (pick < 6) {
        *line += "}\n";
    } else if (pick < 12) {
        *line += "\n";
    } else if (pick < 16) {
        code_comment(r, line);
    } else if (pick < 24 && *depth < 6) {
        code_block_opening(r, line);
        (*depth)++;
    } else {
        code_statement(r, line, pick < 40);
    }
}

void soup_line(rng *r, std::string *line)
{
    static const unsigned char interesting[] = {0x00, 0x0A, 0x0D, 0x0D, 0x1B, 0x40, 0x7E,
                                                0x7F, 0x80, 0x81, 0x82, 0x9F, 0xA0, 0xA1,
                                                0xDF, 0xE0, 0xEA, 0xEB, 0xFC, 0xFF};
    for (unsigned k = 0, n = 1 + below(r, 200); k < n; k++) {
        unsigned char c = chance(r, 60) ? interesting[below(r, sizeof interesting)]
                                        : (unsigned char)below(r, 256);
        *line += (char)(c == 0x1A ? 0x0A : c);
    }
}

int write_text(const char *kind, unsigned long size, std::uint64_t seed)
{
    rng r = {seed};
    unsigned depth = 0;
    std::string line;
    unsigned long total = 0;
    for (;;) {
        line.clear();
        if (std::strcmp(kind, "ascii") == 0)
            code_line(&r, &line, &depth);
        else if (std::strcmp(kind, "kanji") == 0)
            prose_line(&r, &line);
        else if (std::strcmp(kind, "mixed") == 0)
            mixed_line(&r, &line);
        else if (std::strcmp(kind, "dict") == 0)
            dictionary_line(&r, &line);
        else if (std::strcmp(kind, "edict") == 0)
            edict_line(&r, &line);
        else if (std::strcmp(kind, "man") == 0)
            manual_line(&r, &line);
        else if (std::strcmp(kind, "soup") == 0)
            soup_line(&r, &line);
        else
            return -1;
        if (total + line.size() > size)
            return 0;
        if (std::fwrite(line.data(), 1, line.size(), stdout) != line.size())
            return -1;
        total += line.size();
    }
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_input ascii|kanji|mixed|dict|edict|man|soup SIZE SEED > file\n");
        return 2;
    }
    unsigned long size = std::strtoul(argv[2], nullptr, 10);
    std::uint64_t seed = std::strtoull(argv[3], nullptr, 10);
    if (write_text(argv[1], size, seed) < 0 || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "make_input: unknown kind or write failed\n");
        return 1;
    }
    return 0;
}
