// The program from its arguments to its exit status, on the in-memory
// platform: the outcomes a real system rarely produces on demand.
#include <gtest/gtest.h>

#include <vector>

#include "bytes.h"
#include "cli/program.h"
#include "fake_platform.h"
#include "textio/text_stream.h"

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

    int run(std::vector<std::string> args)
    {
        args.insert(args.begin(), "tarnex");
        std::vector<char *> argv;
        for (auto &a : args)
            argv.push_back(&a[0]);
        init_standard_streams();
        int status = tarnex::main((int)argv.size(), argv.data());
        flush_all_streams();
        return status;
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
        EXPECT_EQ(run(c.args), c.status);
        EXPECT_EQ(out.out, c.out);
        EXPECT_EQ(err.out.substr(0, std::string(c.err).size()), c.err);
    }
    EXPECT_EQ(file.closed, 2);
}

TEST_F(Program, UsageIsTwoLines)
{
    run({});
    EXPECT_EQ(err.writes.size(), 1u);
    std::string text = err.out;
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
}

// Standard output and standard error on one file, as with 2>&1: the
// message follows the text that was converted before the failure.
TEST_F(Program, ReadFailureAfterOutput)
{
    in.reads = {piece("AB\r\n"), read_failure(), piece("C")};
    fake.std_files[2] = &out;
    EXPECT_EQ(run({"-"}), 1);
    EXPECT_EQ(out.out, "AB\r\nError: Cannot Read Input\r\n");
}

TEST_F(Program, WriteFailures)
{
    struct {
        const char *name;
        long result;
        int status;
        const char *err;
    } cases[] = {
        {"io error", SYS_FAILED, 1, "Error: Cannot Write Output\r\n"},
        {"reader gone", SYS_BROKEN_PIPE, 0, ""},
    };
    for (const auto &c : cases) {
        SetUp();
        in.reads = {piece(std::string(5000, 'a')), piece("tail")};
        out.write_results = {c.result};
        EXPECT_EQ(run({"-"}), c.status) << c.name;
        EXPECT_EQ(err.out, c.err) << c.name;
        EXPECT_TRUE(in.reads.empty()) << c.name << ": the whole input is read";
        // The first block is lost with the byte whose write found it full.
        EXPECT_EQ(out.out, std::string(903, 'a') + "tail") << c.name;
    }
}

TEST_F(Program, MissingStandardHandles)
{
    struct {
        const char *name;
        int missing;
        const char *input;
        int status;
        const char *out;
        const char *err;
    } cases[] = {
        {"no standard input", 0, "", 0, "", ""},
        {"no standard output, nothing to write", 1, "", 0, "", ""},
        {"no standard output", 1, "A", 1, "", "Error: Cannot Write Output\r\n"},
        {"no standard error", 2, "A", 0, "A", ""},
    };
    for (const auto &c : cases) {
        SetUp();
        in.reads = {piece(c.input)};
        fake.std_files[c.missing] = nullptr;
        EXPECT_EQ(run({"-"}), c.status) << c.name;
        EXPECT_EQ(out.out, c.out) << c.name;
        EXPECT_EQ(err.out, c.err) << c.name;
    }
}

}  // namespace
