// Writing through the in-memory platform: each system write is recorded.
#include <gtest/gtest.h>

#include "bytes.h"
#include "fake_platform.h"
#include "textio/text_stream.h"

namespace {

class TextWrite : public testing::Test {
protected:
    void SetUp() override
    {
        reset_fake_world();
        out = fake_file();
        out.kind = SYS_DISK;
        fake.std_files[1] = &out;
        init_standard_streams();
    }

    int write(const std::string &b)
    {
        return text_write(&text_stdout, (const unsigned char *)b.data(), b.size());
    }

    fake_file out;
};

TEST_F(TextWrite, LineEnds)
{
    struct {
        const char *written;
        const char *arrives;
    } cases[] = {
        {"41 0A", "41 0D 0A"},
        {"0D 0A", "0D 0D 0A"},
        {"1A", "1A"},
        {"0A 0A", "0D 0A 0D 0A"},
        {"0A 41", "0D 0A 41"},
        {"41 0A 42 42 0A 0D 43", "41 0D 0A 42 42 0D 0A 0D 43"},
        {"41 42 43", "41 42 43"},
    };
    for (const auto &c : cases) {
        SetUp();
        write(bytes(c.written));
        flush_all_streams();
        EXPECT_EQ(to_hex(out.out), to_hex(bytes(c.arrives))) << c.written;
    }
}

// 4096 bytes are held, counted before translation; the byte after them
// sends the whole block as one request.
TEST_F(TextWrite, FileGetsBlocksOf4096)
{
    std::string block(4095, 'a');
    block += '\n';
    write(block);
    EXPECT_TRUE(out.writes.empty());
    write("b");
    ASSERT_EQ(out.writes.size(), 1u);
    EXPECT_EQ(out.writes[0].size(), 4097u);
    flush_all_streams();
    ASSERT_EQ(out.writes.size(), 2u);
    EXPECT_EQ(out.writes[1], "b");
}

TEST_F(TextWrite, ConsoleGetsEachCallAtOnce)
{
    out.kind = SYS_CHAR;
    init_standard_streams();
    write("\x1b$B$\"");
    write("\n");
    EXPECT_EQ(out.writes, (std::vector<std::string>{"\x1b$B$\"", "\r\n"}));
}

// With and without a line end in the block: a block without one is handed
// over as it stands, and the rest of it after a short write too.
TEST_F(TextWrite, ShortWritesAreContinued)
{
    struct {
        std::string written;
        std::string arrives;
    } cases[] = {
        {"abcdefg\n", "abcdefg\r\n"},
        {"abcdefgh", "abcdefgh"},
    };
    for (const auto &c : cases) {
        SetUp();
        out.write_results = {3, 0x7fff};
        write(c.written);
        flush_all_streams();
        EXPECT_EQ(out.out, c.arrives);
        ASSERT_EQ(out.writes.size(), 2u);
        EXPECT_EQ(out.writes[1], c.arrives.substr(3));
        EXPECT_FALSE(text_stdout.write_failed);
    }
}

// Full blocks that hold no line end, or one at either edge, go out one
// request each, translated on their own.
TEST_F(TextWrite, BlockEdges)
{
    std::string plain(4096, 'a');
    std::string edges = "\n" + std::string(4094, 'b') + "\n";
    write(plain + edges + "c");
    flush_all_streams();
    ASSERT_EQ(out.writes.size(), 3u);
    EXPECT_EQ(out.writes[0], plain);
    EXPECT_EQ(out.writes[1], "\r\n" + std::string(4094, 'b') + "\r\n");
    EXPECT_EQ(out.writes[2], "c");
}

// Once a write-out has failed, the stream takes nothing more: each later
// write returns -1 and makes no request, through the cursor's fast path and
// its slow path alike, and the write-out at the exit makes none either.
// Whichever write-out failed: the one a full buffer made, the one at the
// end, or a console's.
TEST_F(TextWrite, NothingAfterAFailedWriteOut)
{
    struct {
        const char *name;
        sys_kind kind;
        std::string before;
        bool written_out_at_the_end;
    } cases[] = {
        {"console", SYS_CHAR, "abc", false},
        {"full buffer", SYS_DISK, std::string(4097, 'a'), false},
        {"at the end", SYS_DISK, "abc", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        out.kind = c.kind;
        out.write_results = {SYS_FAILED};
        init_standard_streams();
        int failed = write(c.before);
        if (c.written_out_at_the_end) {
            EXPECT_EQ(failed, 0);
            failed = flush_text_output(&text_stdout);
        }
        EXPECT_EQ(failed, -1);
        for (std::size_t n : {1, 2, 5, 4096, 5000})
            EXPECT_EQ(write(std::string(n, 'b')), -1) << n;
        flush_all_streams();
        EXPECT_EQ(out.writes.size(), 1u);
        EXPECT_TRUE(text_stdout.write_failed);
    }
}

}  // namespace
