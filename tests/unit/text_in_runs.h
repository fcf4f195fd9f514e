// Random text in runs, as real text has them, for the tests that compare
// two ways of converting it.
#pragma once

#include <random>
#include <string>

// Text in runs, as real text has them: ASCII words, kanji runs with every
// kind of trail byte, half-width katakana, line ends of each kind, the
// other high bytes; the first and last byte of each range among them.
inline std::string text_in_runs(std::mt19937 &rng, std::size_t size)
{
    static const unsigned char leads[] = {0x81, 0x82, 0x88, 0x9F, 0xE0, 0xEA};
    static const unsigned char trails[] = {0x40, 0x7E, 0x80, 0x9E, 0x9F, 0xA0, 0xFC,
                                           0x00, 0x0A, 0x3F, 0x7F, 0xFD};
    static const unsigned char others[] = {0x00, 0x1B, 0x80, 0xA0, 0xEB, 0xFD, 0xFF};
    static const char *line_ends[] = {"\r\n", "\r\n", "\n", "\r", "\r\r\n"};
    std::string s;
    while (s.size() < size) {
        std::size_t n = rng() % 40;
        switch (rng() % 6) {
        case 0:
            for (std::size_t k = 0; k < n; k++)
                s += (char)(0x20 + rng() % 0x5F);
            break;
        case 1:
            for (std::size_t k = 0; k < n; k++) {
                s += (char)(rng() % 2 ? leads[rng() % sizeof leads] : 0x81 + rng() % 0x1F);
                s += (char)(rng() % 3 ? 0x40 + rng() % 0xBD : trails[rng() % sizeof trails]);
            }
            break;
        case 2:
            s += line_ends[rng() % 5];
            break;
        case 3:
            for (std::size_t k = 0; k < n % 6; k++)
                s += (char)(rng() % 2 ? 0xDF : 0xA1 + rng() % 0x3F);
            break;
        case 4:
            s += (char)others[rng() % sizeof others];
            break;
        default:
            s += (char)(rng() % 256);
        }
    }
    for (char &c : s)
        if (c == '\x1a')
            c = 'z';
    return s;
}
