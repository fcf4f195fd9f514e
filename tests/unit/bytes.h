// Test helpers: byte strings written as hex ("41 82 A0").
#pragma once

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

inline std::string bytes(const std::string &spaced_hex)
{
    std::istringstream in(spaced_hex);
    std::string out, word;
    while (in >> word)
        out += (char)std::strtoul(word.c_str(), nullptr, 16);
    return out;
}

inline std::string to_hex(const std::string &b)
{
    std::string s;
    char buf[4];
    for (unsigned char c : b) {
        std::snprintf(buf, sizeof buf, s.empty() ? "%02X" : " %02X", c);
        s += buf;
    }
    return s;
}

#define KANJI "1B 24 42 "
#define ASCII "1B 28 42 "
