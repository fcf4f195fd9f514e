// Windows names in WTF-8 and back, each conversion in the room that the
// header says it needs, with a guard after it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/wtf8.h"

namespace {

// In the room that wtf8_room gives, with a guard after it.
std::string to_wtf8(const std::u16string &units)
{
    const char guard = '\x7f';
    std::vector<char> out(wtf8_room(units.size() + 1) + 1, guard);
    char *end = utf16_to_wtf8(units.c_str(), out.data());
    EXPECT_EQ(out.back(), guard) << "overrun";
    EXPECT_EQ(*end, '\0') << "the end returned";
    return std::string(out.data(), end);
}

// In exactly the room that wtf8_utf16_size gives.
std::u16string from_wtf8(const std::string &text)
{
    const char16_t guard = u'\x7f';
    std::vector<char16_t> out(wtf8_utf16_size(text.c_str()) + 2, guard);
    char16_t *end = wtf8_to_utf16(text.c_str(), out.data());
    EXPECT_EQ(end, out.data() + out.size() - 2) << "the end returned";
    EXPECT_EQ(out.back(), guard) << "overrun";
    return std::u16string(out.data(), end);
}

struct form_case {
    const char *name;
    std::u16string units;
    std::string bytes;
};

// Where well-formed UTF-16 goes, the bytes are its UTF-8.
const form_case forms[] = {
    {"ASCII", u"plain.txt", "plain.txt"},
    {"edges of two and three bytes", u"\x80\x7FF\x800\xFFFF", "\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF"},
    {"kanji, kana, half-width katakana", u"表ソｱ.txt", "\xE8\xA1\xA8\xE3\x82\xBD\xEF\xBD\xB1.txt"},
    {"Hangul", u"한국어", "\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4"},
    {"the replacement character itself", u"\xFFFD", "\xEF\xBF\xBD"},
    {"just below and above the surrogates", u"\xD7FF\xE000", "\xED\x9F\xBF\xEE\x80\x80"},
    {"pairs: first, a kanji, last", u"\xD800\xDC00𠮷\xDBFF\xDFFF",
     "\xF0\x90\x80\x80\xF0\xA0\xAE\xB7\xF4\x8F\xBF\xBF"},
    // A lone surrogate takes the three bytes of its code point.
    {"lone high surrogate", u"a\xD800" "b", "a\xED\xA0\x80" "b"},
    {"lone low surrogate", u"\xDFFF", "\xED\xBF\xBF"},
    {"high surrogate at the end", u"x\xDBFF", "x\xED\xAF\xBF"},
    {"low then high: two lone ones", u"\xDC00\xD800", "\xED\xB0\x80\xED\xA0\x80"},
    {"two highs then a low: a lone one and a pair", u"\xD800\xD800\xDC00",
     "\xED\xA0\x80\xF0\x90\x80\x80"},
    {"empty", u"", ""},
};

TEST(Wtf8, RoundTrip)
{
    for (const form_case &c : forms) {
        EXPECT_EQ(to_wtf8(c.units), c.bytes) << c.name;
        EXPECT_EQ(from_wtf8(c.bytes), c.units) << c.name;
    }
}

// Bytes that no UTF-16 gives: one U+FFFD for each byte that begins no
// well-formed sequence, and never a character that a shorter form has
// (an overlong slash must not become a path's separator).
const form_case ill_formed[] = {
    {"stray continuation byte", u"a\xFFFD" "b", "a\x80" "b"},
    {"overlong slash", u"\xFFFD\xFFFD", "\xC0\xAF"},
    {"overlong in three bytes", u"\xFFFD\xFFFD\xFFFD", "\xE0\x80\xAF"},
    {"past U+10FFFF", u"\xFFFD\xFFFD\xFFFD\xFFFD", "\xF4\x90\x80\x80"},
    {"lead byte that no sequence has", u"\xFFFD" "a", "\xF8" "a"},
    {"sequence cut short by an ASCII byte", u"\xFFFD\xFFFD" "a", "\xE8\xA1" "a"},
    {"sequence cut short by the end", u"a\xFFFD\xFFFD\xFFFD", "a\xF0\xA0\xAE"},
    // Each surrogate in three bytes gives its unit, so two that make a
    // pair give the pair's units.
    {"a pair as two threes", u"\xD800\xDC00", "\xED\xA0\x80\xED\xB0\x80"},
};

TEST(Wtf8, IllFormedBytes)
{
    for (const form_case &c : ill_formed)
        EXPECT_EQ(from_wtf8(c.bytes), c.units) << c.name;
}

}  // namespace
