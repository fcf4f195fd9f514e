// A deliberately plain model of the whole program, for comparison: the
// input as one buffer, the output as one buffer, no window, no carry, no
// refills. The pair mapping goes through row and cell numbers rather than
// the converter's byte arithmetic.
#pragma once

#include <string>

// Text-mode reading of a disk file or pipe: 0x1A ends it, CR LF is LF
// (each where `cut` and `join` say, as the library's flags may turn them
// off).
inline std::string reference_read(const std::string &raw, bool cut = true, bool join = true)
{
    std::string in = cut ? raw.substr(0, raw.find('\x1a')) : raw;
    std::string out;
    for (std::size_t i = 0; i < in.size(); i++) {
        if (join && in[i] == '\r' && i + 1 < in.size() && in[i + 1] == '\n')
            continue;
        out += in[i];
    }
    return out;
}

inline std::string reference_write(const std::string &text, bool expand = true)
{
    std::string out;
    for (char c : text) {
        if (expand && c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

inline std::string reference_convert(const std::string &text)
{
    const std::string to_kanji = "\x1b$B", to_ascii = "\x1b(B";
    std::string out;
    bool kanji = false;
    auto at = [&](std::size_t i) { return text[i] == 0 ? 0x20u : (unsigned char)text[i]; };
    for (std::size_t i = 0; i < text.size();) {
        unsigned a = at(i);
        bool lead = (a >= 0x81 && a <= 0x9F) || (a >= 0xE0 && a <= 0xEA);
        if (!lead) {
            if (kanji)
                out += to_ascii;
            kanji = false;
            out += (char)(a >= 0xA1 && a <= 0xDF ? '?' : a);
            i += 1;
            continue;
        }
        if (i + 1 == text.size())
            break;
        unsigned b = at(i + 1);
        if (b < 0x40 || b == 0x7F || b > 0xFC)
            b = 0x40;
        unsigned lead_index = a <= 0x9F ? a - 0x81 : a - 0xC1;
        unsigned row, cell;
        if (b >= 0x9F) {
            row = 2 * lead_index + 2;
            cell = b - 0x9F + 1;
        } else {
            row = 2 * lead_index + 1;
            cell = b - 0x40 + 1 - (b > 0x7F ? 1 : 0);
        }
        if (!kanji)
            out += to_kanji;
        kanji = true;
        out += (char)(row + 0x20);
        out += (char)(cell + 0x20);
        i += 2;
    }
    if (kanji)
        out += to_ascii;
    return out;
}

inline std::string reference_program(const std::string &raw)
{
    return reference_write(reference_convert(reference_read(raw)));
}

// The library's, with its flags: 1 keeps CR LF, 2 keeps 0x1A, 4 keeps LF.
inline std::string reference_library(const std::string &raw, unsigned flags)
{
    std::string text = reference_read(raw, !(flags & 2), !(flags & 1));
    return reference_write(reference_convert(text), !(flags & 4));
}
