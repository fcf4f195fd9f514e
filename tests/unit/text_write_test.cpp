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

    void write(const std::string &b)
    {
        text_write(&text_stdout, (const unsigned char *)b.data(), b.size());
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

}  // namespace
