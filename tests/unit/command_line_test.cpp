// Splitting a Windows command line, with and without a double-byte code
// page. Each case runs in buffers of exactly the documented size, with a
// guard byte after each, so that a split that writes too far shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/command_line.h"

namespace {

int shift_jis_lead(unsigned char c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

int no_lead(unsigned char)
{
    return 0;
}

std::vector<std::string> split(const std::string &line, lead_byte_test is_lead)
{
    const char guard = '\x7f';
    std::vector<char> text(command_line_text_size(line.size()) + 1, guard);
    std::vector<char *> args(command_line_slots(line.size()) + 1, &text.back());
    int count = split_command_line(line.c_str(), is_lead, text.data(), args.data());
    EXPECT_EQ(text.back(), guard) << "text overrun";
    EXPECT_EQ(args.back(), &text.back()) << "slot overrun";
    EXPECT_EQ(args[(std::size_t)count], nullptr);
    return std::vector<std::string>(args.begin(), args.begin() + count);
}

// "表" in Shift_JIS is 95 5C: its second byte is a backslash.
#define HYO "\x95\x5c"

struct split_case {
    const char *name;
    const char *line;
    lead_byte_test is_lead;
    std::vector<std::string> args;
};

const split_case cases[] = {
    {"blanks separate", "p a  b", shift_jis_lead, {"p", "a", "b"}},
    {"tabs separate, trailing blanks", "p\ta \t b\t ", shift_jis_lead, {"p", "a", "b"}},
    {"empty line", "", shift_jis_lead, {""}},
    {"quotes group", "p \"a b\"\tc", shift_jis_lead, {"p", "a b", "c"}},
    {"quotes inside a word", "p a\"b c\"d", shift_jis_lead, {"p", "ab cd"}},
    {"tab inside quotes", "p \"a\tb\"", shift_jis_lead, {"p", "a\tb"}},
    {"empty quoted arguments", "p \"\" x \"\"", shift_jis_lead, {"p", "", "x", ""}},
    {"quote left open", "p \"a b", shift_jis_lead, {"p", "a b"}},
    {"backslashes without a quote", "p a\\b c\\\\d e\\", shift_jis_lead, {"p", "a\\b", "c\\\\d", "e\\"}},
    {"one backslash, literal quote", "p a\\\"b c", shift_jis_lead, {"p", "a\"b", "c"}},
    {"two backslashes, quote groups", "p a\\\\\"b c\"", shift_jis_lead, {"p", "a\\b c"}},
    {"three backslashes, literal quote", "p a\\\\\\\"b", shift_jis_lead, {"p", "a\\\"b"}},
    {"four backslashes before a closing quote", "p \"a\\\\\\\\\" b", shift_jis_lead, {"p", "a\\\\", "b"}},
    {"escaped quote then a grouping quote", "p \\\"\"a b\"", shift_jis_lead, {"p", "\"a b"}},
    {"program name keeps backslashes", "\"C:\\Program Files\\t.exe\" x", shift_jis_lead,
     {"C:\\Program Files\\t.exe", "x"}},
    {"program name ending in a backslash", "\"C:\\dir\\\" x", shift_jis_lead, {"C:\\dir\\", "x"}},
    {"double-byte name in quotes", "p \"" HYO "\" x", shift_jis_lead, {"p", HYO, "x"}},
    {"double-byte name with blanks", "p \"" HYO " " HYO ".txt\"", shift_jis_lead, {"p", HYO " " HYO ".txt"}},
    {"double-byte name then escaped quote", "p " HYO "\\\"", shift_jis_lead, {"p", HYO "\""}},
    {"double-byte program name", "C:\\" HYO "\\t.exe a", shift_jis_lead, {"C:\\" HYO "\\t.exe", "a"}},
    {"lead byte at the very end", "p a\x95", shift_jis_lead, {"p", "a\x95"}},
    // Without a double-byte code page the same bytes are a backslash and a
    // literal quote.
    {"single-byte page reads 5C as a backslash", "p \"" HYO "\" x", no_lead, {"p", "\x95\" x"}},
};

TEST(CommandLine, Splits)
{
    for (const split_case &c : cases)
        EXPECT_EQ(split(c.line, c.is_lead), c.args) << c.name;
}

// The most arguments and the most text a line of its length can give.
TEST(CommandLine, WorstCaseRoom)
{
    EXPECT_EQ(split("p a b c d", no_lead).size(), 5u);
    EXPECT_EQ(split(" a b c", no_lead), (std::vector<std::string>{"", "a", "b", "c"}));
    EXPECT_EQ(split("p \"\" \"\"", no_lead).size(), 3u);
}

}  // namespace
