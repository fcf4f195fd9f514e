// Splitting a Windows command line, in UTF-16 code units. Each case runs in
// buffers of exactly the documented size, with a guard unit after each, so
// that a split that writes too far shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/command_line.h"

namespace {

typedef std::vector<std::u16string> args_list;

args_list split(const std::u16string &line)
{
    const char16_t guard = u'\x7f';
    std::vector<char16_t> text(command_line_text_size(line.size()) + 1, guard);
    std::vector<char16_t *> args(command_line_slots(line.size()) + 1, &text.back());
    int count = split_command_line(line.c_str(), text.data(), args.data());
    EXPECT_EQ(text.back(), guard) << "text overrun";
    EXPECT_EQ(args.back(), &text.back()) << "slot overrun";
    EXPECT_EQ(args[(std::size_t)count], nullptr);
    return args_list(args.begin(), args.begin() + count);
}

struct split_case {
    const char *name;
    std::u16string line;
    args_list args;
};

// Units that a splitter going by bytes would misread: 尢 (U+5C22) is a
// backslash and a quote, ≜ (U+225C) a quote and a backslash, and 𧀢
// (U+27022, D85C DC22) a pair of surrogates whose low bytes are the same.
// 表 and ソ end in 0x5C in Shift_JIS, but not in UTF-16.
const split_case cases[] = {
    {"blanks separate", u"p a  b", {u"p", u"a", u"b"}},
    {"tabs separate, trailing blanks", u"p\ta \t b\t ", {u"p", u"a", u"b"}},
    {"empty line", u"", {u""}},
    {"quotes group", u"p \"a b\"\tc", {u"p", u"a b", u"c"}},
    {"quotes inside a word", u"p a\"b c\"d", {u"p", u"ab cd"}},
    {"tab inside quotes", u"p \"a\tb\"", {u"p", u"a\tb"}},
    {"empty quoted arguments", u"p \"\" x \"\"", {u"p", u"", u"x", u""}},
    {"quote left open", u"p \"a b", {u"p", u"a b"}},
    {"backslashes without a quote", u"p a\\b c\\\\d e\\", {u"p", u"a\\b", u"c\\\\d", u"e\\"}},
    {"one backslash, literal quote", u"p a\\\"b c", {u"p", u"a\"b", u"c"}},
    {"two backslashes, quote groups", u"p a\\\\\"b c\"", {u"p", u"a\\b c"}},
    {"three backslashes, literal quote", u"p a\\\\\\\"b", {u"p", u"a\\\"b"}},
    {"four backslashes before a closing quote", u"p \"a\\\\\\\\\" b", {u"p", u"a\\\\", u"b"}},
    {"escaped quote then a grouping quote", u"p \\\"\"a b\"", {u"p", u"\"a b"}},
    {"program name keeps backslashes", u"\"C:\\Program Files\\t.exe\" x", {u"C:\\Program Files\\t.exe", u"x"}},
    {"program name ending in a backslash", u"\"C:\\dir\\\" x", {u"C:\\dir\\", u"x"}},
    {"kanji program name", u"C:\\表\\t.exe a", {u"C:\\表\\t.exe", u"a"}},
    {"quoted kanji program name with a blank", u"\"C:\\日本 語\\t.exe\" a", {u"C:\\日本 語\\t.exe", u"a"}},
    // A name with a blank, quoted whole, from its start, up to its end, in
    // pieces, and with an empty pair inside.
    {"kanji quoted whole", u"p \"表 ソ.txt\" x", {u"p", u"表 ソ.txt", u"x"}},
    {"quote opened inside a name", u"p 表\" ソ\".txt", {u"p", u"表 ソ.txt"}},
    {"quote closed inside a name", u"p \"表 \"ソ.txt", {u"p", u"表 ソ.txt"}},
    {"quotes around the blank alone", u"p 表\" \"ソ.txt", {u"p", u"表 ソ.txt"}},
    {"empty quotes between kanji", u"p 日\"\"本 語", {u"p", u"日本", u"語"}},
    {"quote left open after kana", u"p ｶﾀ\"カナ ひら", {u"p", u"ｶﾀカナ ひら"}},
    // Backslashes next to kanji and quotes.
    {"folder, two backslashes, quoted name", u"p 表\\\\\"ソ 能.txt\"", {u"p", u"表\\ソ 能.txt"}},
    {"kanji then escaped quote", u"p 表\\\"", {u"p", u"表\""}},
    {"kanji folder path", u"p C:\\表\\ソ\\能.txt", {u"p", u"C:\\表\\ソ\\能.txt"}},
    // Outside the Basic Multilingual Plane: pairs of surrogates.
    {"pair quoted with a blank", u"p \"𠮷 野家.txt\" x", {u"p", u"𠮷 野家.txt", u"x"}},
    {"pairs next to quotes", u"p 😀\"😀 \"😀", {u"p", u"😀😀 😀"}},
    {"pair then escaped quote", u"p 𠮷\\\\\\\"a", {u"p", u"𠮷\\\"a"}},
    {"units whose bytes are quotes and backslashes", u"p 尢≜ \"𧀢 尢\"",
     {u"p", u"尢≜", u"𧀢 尢"}},
    // Lone surrogates, which Windows allows in names, are units like any
    // other.
    {"lone surrogates", u"p \"\xDC00 \xD800\" \xD800\\\"", {u"p", u"\xDC00 \xD800", u"\xD800\""}},
    {"lone high surrogate at the very end", u"p a\xD800", {u"p", u"a\xD800"}},
};

TEST(CommandLine, Splits)
{
    for (const split_case &c : cases)
        EXPECT_EQ(split(c.line), c.args) << c.name;
}

// The most arguments and the most text a line of its length can give.
TEST(CommandLine, WorstCaseRoom)
{
    EXPECT_EQ(split(u"p a b c d").size(), 5u);
    EXPECT_EQ(split(u" a b c"), (args_list{u"", u"a", u"b", u"c"}));
    EXPECT_EQ(split(u"p \"\" \"\"").size(), 3u);
}

}  // namespace
