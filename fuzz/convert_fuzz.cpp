// The converter on arbitrary bytes, against a model of its own that takes
// the whole input at once: no window, no carry, and a pair table built by
// walking the code space in order rather than by the converter's arithmetic.
// For inputs without ESC the output must also be well-formed ISO-2022-JP.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "convert/convert_stream.h"

namespace {

[[noreturn]] void fail(const char *why)
{
    std::fprintf(stderr, "convert_fuzz: %s\n", why);
    std::abort();
}

struct memory_input {
    const std::uint8_t *data;
    std::size_t size;
    std::size_t pos;
};

struct memory_output {
    std::string bytes;
};

std::size_t text_read(memory_input *s, unsigned char *p, std::size_t n)
{
    std::size_t got = 0;
    while (got < n && s->pos < s->size)
        p[got++] = s->data[s->pos++];
    return got;
}

// A unit is one to five bytes, or the closing designation alone.
int text_write(memory_output *s, const unsigned char *p, std::size_t n)
{
    if (n < 1 || n > 5)
        fail("a write of more than one unit");
    s->bytes.append(reinterpret_cast<const char *>(p), n);
    return 0;
}

const std::string to_kanji = "\x1b$B", to_ascii = "\x1b(B";

// JIS X 0208 row and cell bytes for every lead and trail pair. Each lead
// byte, in order, owns the next two rows; its trail bytes, in order, fill
// the 94 cells of the first row and then those of the second.
struct pair_table {
    std::string jis[256][256];

    pair_table()
    {
        int row = 1;
        for (int lead = 0x81; lead <= 0xEA; lead++) {
            if (lead >= 0xA0 && lead < 0xE0)
                continue;
            int cell = 0;
            for (int trail = 0x40; trail <= 0xFC; trail++) {
                if (trail == 0x7F)
                    continue;
                int r = row + cell / 94, c = cell % 94 + 1;
                jis[lead][trail] = {(char)(0x20 + r), (char)(0x20 + c)};
                cell++;
            }
            row += 2;
        }
    }
};

const pair_table table;

bool lead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xEA); }

std::string model(const std::uint8_t *data, std::size_t size)
{
    std::string in(reinterpret_cast<const char *>(data), size);
    for (char &c : in)
        if (c == 0)
            c = ' ';
    std::string out;
    bool kanji = false;
    std::size_t i = 0;
    while (i < in.size()) {
        unsigned char a = (unsigned char)in[i];
        if (lead(a)) {
            if (i + 1 == in.size())
                break;
            const std::string &pair = table.jis[a][(unsigned char)in[i + 1]];
            if (!kanji)
                out += to_kanji;
            out += pair.empty() ? table.jis[a][0x40] : pair;
            kanji = true;
            i += 2;
        } else {
            if (kanji)
                out += to_ascii;
            out += (a >= 0xA1 && a <= 0xDF) ? '?' : (char)a;
            kanji = false;
            i += 1;
        }
    }
    if (kanji)
        out += to_ascii;
    return out;
}

// Without ESC in the input every ESC of the output is a designation: they
// alternate, kanji first, the last one returns to ASCII, and each kanji run
// between them is a non-empty even number of bytes in 0x21-0x7E.
void check_designations(const std::string &out)
{
    bool kanji = false;
    std::size_t run = 0;
    for (std::size_t i = 0; i < out.size(); i++) {
        unsigned char c = (unsigned char)out[i];
        if (c == 0x1B) {
            std::string d = out.substr(i, 3);
            if (d != (kanji ? to_ascii : to_kanji))
                fail("a designation that changes nothing, or a stray ESC");
            if (kanji && (run == 0 || run % 2 != 0))
                fail("a kanji run of an odd or zero length");
            kanji = !kanji;
            run = 0;
            i += 2;
        } else if (kanji) {
            if (c < 0x21 || c > 0x7E)
                fail("a byte outside 0x21-0x7E in a kanji run");
            run++;
        }
    }
    if (kanji)
        fail("the output ends in the kanji state");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    memory_input in = {data, size, 0};
    memory_output out;
    convert_stream(&in, &out);
    if (out.bytes != model(data, size))
        fail("the output differs from the model");
    bool has_esc = false;
    for (std::size_t i = 0; i < size; i++)
        has_esc |= data[i] == 0x1B;
    if (!has_esc)
        check_designations(out.bytes);
    return 0;
}
