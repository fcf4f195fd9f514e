// The program from its arguments to its exit status, on the in-memory
// platform. What failures of the system do to a run is in fault_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "fake_platform.h"
#include "run_program.h"

namespace {

class Program : public testing::Test {
protected:
    void SetUp() override
    {
        reset_fake_world();
        in = out = err = fake_file();
        in.kind = SYS_PIPE;
        out.kind = SYS_DISK;
        err.kind = SYS_DISK;
        fake.std_files[0] = &in;
        fake.std_files[1] = &out;
        fake.std_files[2] = &err;
    }

    fake_file in, out, err;
};

TEST_F(Program, CommandLine)
{
    fake_file file, dashes;
    file.data = "A\x82\xa0\r\n";
    dashes.data = "B";
    struct {
        std::vector<std::string> args;
        const char *out;
        const char *err;
        int status;
    } cases[] = {
        {{}, "", "Usage: tarnex.exe [input_file]\r\n", 2},
        {{"missing"}, "", "Error: Cannot Open File\r\n", 1},
        {{""}, "", "Error: Cannot Open File\r\n", 1},
        {{"file"}, "A\x1b$B$\"\x1b(B\r\n", "", 0},
        {{"file", "missing"}, "A\x1b$B$\"\x1b(B\r\n", "", 0},
        {{"--"}, "B", "", 0},
        {{"-"}, "C", "", 0},
    };
    for (const auto &c : cases) {
        SetUp();
        in.reads = {piece("C")};
        file.pos = dashes.pos = 0;
        fake.names = {{"file", &file}, {"--", &dashes}};
        EXPECT_EQ(run_program(c.args), c.status);
        EXPECT_EQ(out.out, c.out);
        EXPECT_EQ(err.out.substr(0, std::string(c.err).size()), c.err);
    }
    EXPECT_EQ(file.closed, 2);
}

TEST_F(Program, UsageIsTwoLines)
{
    run_program({});
    EXPECT_EQ(err.writes.size(), 1u);
    std::string text = err.out;
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
}

// A console's input ends at a read that gives nothing (Ctrl-D on Unix, a
// line that starts with Ctrl-Z on Windows). Once the end is in the window the
// converter reads no more, so one end key at the start of a line ends the
// input, and a line typed after it is never read (and never lost); after text
// on a line, the first key only hands the text over. The README and the
// manual page tell users so.
TEST_F(Program, ConsoleInputEnds)
{
    struct {
        const char *name;
        std::vector<fake_read> typed;
        const char *out;
    } cases[] = {
        {"nothing typed", {piece("\x1a\r\n")}, ""},
        {"after a line", {piece("A\r\n"), piece("\x1a\r\n")}, "A\r\n"},
        {"after text on a line", {piece("A\x1a\r\n"), piece("\x1a\r\n")}, "A"},
        {"pair after a line", {piece("\x82\xa0\r\n"), piece("\x1a\r\n")}, "\x1b$B$\"\x1b(B\r\n"},
        {"Unix, nothing typed", {end_of_input()}, ""},
        {"Unix, after a line", {piece("A\n"), end_of_input()}, "A\r\n"},
        {"Unix, after text on a line", {piece("A\n"), piece("B"), end_of_input()}, "A\r\nB"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        in.kind = SYS_CHAR;
        in.reads.assign(c.typed.begin(), c.typed.end());
        in.reads.push_back(piece("never read\r\n"));
        EXPECT_EQ(run_program({"-"}), 0);
        EXPECT_EQ(out.out, c.out);
        EXPECT_EQ(in.reads.size(), 1u);
    }
}

}  // namespace
