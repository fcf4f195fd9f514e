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

}  // namespace
