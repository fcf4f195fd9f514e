// A pair of surrogates, high then low, is one code point of four bytes; any
// other surrogate is a code point of its own, three bytes (ED A0 80 to
// ED BF BF), which is why this is not the system's UTF-8. Reading back, a
// surrogate's three bytes give its unit again, so the form of a lone
// surrogate returns as it was.
#include "platform/wtf8.h"

#include <cstdint>

// The code point at *p, moving *p past its one or two units.
template <class C>
static std::uint32_t next_unit_point(const C **p)
{
    std::uint32_t high = (std::uint32_t)*(*p)++;
    if (high >= 0xD800 && high < 0xDC00) {
        std::uint32_t low = (std::uint32_t)**p;
        if (low >= 0xDC00 && low < 0xE000) {
            (*p)++;
            return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
        }
    }
    return high;
}

template <class C>
char *utf16_to_wtf8(const C *units, char *out)
{
    static const unsigned char lead_bits[] = {0, 0, 0xC0, 0xE0, 0xF0};
    while (*units != 0) {
        std::uint32_t c = next_unit_point(&units);
        std::size_t n = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
        for (std::size_t i = n - 1; i > 0; i--) {
            out[i] = (char)(0x80 | (c & 0x3F));
            c >>= 6;
        }
        out[0] = (char)(lead_bits[n] | c);
        out += n;
    }
    *out = '\0';
    return out;
}

// The code point at *p, moving *p past its bytes; U+FFFD, one byte on,
// where no well-formed sequence begins. A continuation byte is never a
// null, so a sequence cut short by the end is caught before reading past it.
static std::uint32_t next_code_point(const unsigned char **p)
{
    static const std::uint32_t least[] = {0, 0x80, 0x800, 0x10000};
    const unsigned char *s = *p;
    unsigned lead = s[0];
    int more = lead < 0x80 ? 0 : lead < 0xC2 ? -1 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : lead < 0xF5 ? 3 : -1;
    std::uint32_t c = more <= 0 ? lead : lead & (0x3Fu >> more);
    int well_formed = more >= 0;
    for (int i = 1; well_formed && i <= more; i++) {
        well_formed = (s[i] & 0xC0) == 0x80;
        c = c << 6 | (s[i] & 0x3Fu);
    }
    if (!well_formed || c < least[more] || c > 0x10FFFF) {
        ++*p;
        return 0xFFFD;
    }
    *p += more + 1;
    return c;
}

std::size_t wtf8_utf16_size(const char *text)
{
    const unsigned char *p = (const unsigned char *)text;
    std::size_t size = 0;
    while (*p != 0)
        size += next_code_point(&p) < 0x10000 ? 1 : 2;
    return size;
}

template <class C>
C *wtf8_to_utf16(const char *text, C *out)
{
    const unsigned char *p = (const unsigned char *)text;
    while (*p != 0) {
        std::uint32_t c = next_code_point(&p);
        if (c >= 0x10000) {
            c -= 0x10000;
            *out++ = (C)(0xD800 + (c >> 10));
            c = 0xDC00 + (c & 0x3FF);
        }
        *out++ = (C)c;
    }
    *out = 0;
    return out;
}

// The tests' code units everywhere; Windows's own where wchar_t is one.
template char *utf16_to_wtf8(const char16_t *, char *);
template char16_t *wtf8_to_utf16(const char *, char16_t *);
#ifdef _WIN32
template char *utf16_to_wtf8(const wchar_t *, char *);
template wchar_t *wtf8_to_utf16(const char *, wchar_t *);
#endif
