// Reading through the in-memory platform: each system read is scripted.
#include <gtest/gtest.h>

#include "bytes.h"
#include "fake_platform.h"
#include "textio/text_stream.h"

namespace {

class TextRead : public testing::Test {
protected:
    void SetUp() override { reset_fake_world(); }

    text_stream *open(fake_file &f)
    {
        fake.names["in"] = &f;
        EXPECT_EQ(open_text_input(&stream, "in"), 0);
        return &stream;
    }

    // Everything the converter would receive, read n bytes at a time until
    // a read comes back short.
    std::string receive(fake_file &f, std::size_t n = 2)
    {
        text_stream *s = open(f);
        std::string got;
        unsigned char buf[8192];
        for (;;) {
            std::size_t k = text_read(s, buf, n);
            got.append((char *)buf, k);
            if (k < n)
                return got;
        }
    }

    text_stream stream;
};

fake_file disk(const std::string &data, std::deque<std::size_t> limits = {})
{
    fake_file f;
    f.kind = SYS_DISK;
    f.data = data;
    f.read_limits = limits;
    return f;
}

fake_file stream_of(sys_kind kind, std::deque<fake_read> reads)
{
    fake_file f;
    f.kind = kind;
    f.reads = reads;
    return f;
}

TEST_F(TextRead, DiskFileTranslation)
{
    struct {
        const char *data;
        const char *received;
    } cases[] = {
        {"41 0D 0A 42", "41 0A 42"},
        {"41 0A 42", "41 0A 42"},
        {"41 0D 42", "41 0D 42"},
        {"41 0D 0D 0A 42", "41 0D 0A 42"},
        {"41 0D", "41 0D"},
        {"41 0D 1A 0A", "41 0D"},
        {"41 1A 42 0D 0A", "41"},
        {"1A 41", ""},
        {"00 80 FF", "00 80 FF"},
    };
    for (const auto &c : cases) {
        fake_file f = disk(bytes(c.data));
        EXPECT_EQ(to_hex(receive(f)), to_hex(bytes(c.received))) << c.data;
    }
}

// A CR LF pair split by the 4096-byte refills, and by shorter reads.
TEST_F(TextRead, PairAcrossRefills)
{
    std::string head(4095, 'a');
    struct {
        std::string data;
        std::deque<std::size_t> limits;
        std::string received;
    } cases[] = {
        {head + "\r\nb", {}, head + "\nb"},
        {head + "\rb", {}, head + "\rb"},
        {head + "\r", {}, head + "\r"},
        // A CR with the 0x1A right after it in the same refill: the end
        // byte settles the CR, nothing past it is looked at.
        {std::string(4094, 'a') + "\r\x1a\nb", {}, std::string(4094, 'a') + "\r"},
        {"x\r\ny", {2}, "x\ny"},
        {"x\r\r\ny", {2}, "x\r\ny"},
        // A refill that holds only the CR takes the LF itself: stepping back
        // would leave it empty, which reads as the end of the input.
        {"\r\ny", {1}, "\ny"},
        {"x\r", {1, 1}, "x\r"},
    };
    for (const auto &c : cases) {
        fake_file f = disk(c.data, c.limits);
        EXPECT_EQ(to_hex(receive(f)), to_hex(c.received)) << to_hex(c.data.substr(c.data.size() > 8 ? c.data.size() - 8 : 0));
    }
}

// Requests of every size the slow path tells apart, crossing refills.
TEST_F(TextRead, RequestSizesAcrossRefills)
{
    std::string data;
    for (int i = 0; data.size() < 9000; i++)
        data += std::string((std::size_t)(i * 37 % 101), (char)('a' + i % 26)) + "\r\n";
    std::string expected = data;
    for (std::size_t at; (at = expected.find("\r\n")) != std::string::npos;)
        expected.erase(at, 1);
    for (std::size_t n : {1, 2, 3, 7, 8, 9, 16, 4096, 4097}) {
        fake_file f = disk(data, {4096, 100, 4096});
        EXPECT_EQ(receive(f, n), expected) << n;
    }
}

TEST_F(TextRead, DiskStepsBackAfterLookAhead)
{
    fake_file f = disk("x\r\ny", {2});
    text_stream *s = open(f);
    unsigned char buf[2];
    ASSERT_EQ(text_read(s, buf, 1), 1u);
    EXPECT_EQ(f.pos, 2u) << "the LF is left for the next refill";
    EXPECT_EQ(f.requests, (std::vector<std::size_t>{4096, 1}));
}

TEST_F(TextRead, DiskThatCannotStepBackKeepsTheByte)
{
    fake_file f = disk("x\rA", {2});
    f.can_step_back = false;
    EXPECT_EQ(receive(f), "x\rA");
}

TEST_F(TextRead, PipePieces)
{
    struct {
        std::deque<fake_read> reads;
        const char *received;
    } cases[] = {
        {{piece("\x41\x0d"), piece("\x42")}, "41 0D 42"},
        {{piece("\x41\x0d"), piece("\x0a\x42")}, "41 0A 42"},
        {{piece("\x41\x0d"), piece("\x0d\x0a")}, "41 0D 0A"},
        {{piece("\x41\x0d")}, "41 0D"},
        {{piece("\x41\x1a\x42\x0d\x0a"), piece("\x43")}, "41"},
        {{piece("\x41\x0d"), piece("\x1a"), piece("\x42")}, "41 0D"},
        {{piece("\x41\x0d\x1a"), piece("\x0a\x42")}, "41 0D"},
    };
    for (const auto &c : cases) {
        fake_file f = stream_of(SYS_PIPE, c.reads);
        EXPECT_EQ(to_hex(receive(f)), to_hex(bytes(c.received))) << c.received;
    }
}

TEST_F(TextRead, PipeIsNotReadPastEndByte)
{
    struct {
        std::deque<fake_read> reads;
        std::string unread;
    } cases[] = {
        {{piece("\x41\x1a\x42"), piece("\x43")}, "\x43"},
        {{piece("\x41\x0d"), piece("\x1a\x42"), piece("\x43")}, "\x42\x43"},
        {{piece("\x41\x0d\x1a"), piece("\x0a\x42")}, "\x0a\x42"},
    };
    for (auto &c : cases) {
        fake_file f = stream_of(SYS_PIPE, c.reads);
        text_stream *s = open(f);
        unsigned char buf[2];
        while (text_read(s, buf, 2) == 2) {
        }
        std::size_t requests = f.requests.size();
        EXPECT_EQ(text_read(s, buf, 2), 0u);
        EXPECT_EQ(f.requests.size(), requests) << "read again after the end byte";
        std::string rest;
        for (const fake_read &r : f.reads)
            rest += r.bytes;
        EXPECT_EQ(to_hex(rest), to_hex(c.unread));
    }
}

TEST_F(TextRead, RefillAsksForTheRestAfterHeldByte)
{
    fake_file f = stream_of(SYS_PIPE, {piece("\x41\x0d"), piece("\x42")});
    receive(f);
    EXPECT_EQ(f.requests, (std::vector<std::size_t>{4096, 1, 4095, 4096}));
}

// A console read is one typed line; 0x1A cuts only that line, and each read
// after the end asks the console again.
TEST_F(TextRead, ConsoleEndByteCutsTheLine)
{
    fake_file f = stream_of(SYS_CHAR, {piece("\x41\x1a\x42\x0d\x0a"), piece("\x43\x0a")});
    text_stream *s = open(f);
    unsigned char buf[2];
    ASSERT_EQ(text_read(s, buf, 2), 2u);
    EXPECT_EQ(to_hex(std::string((char *)buf, 2)), "41 43");

    fake_file g = stream_of(SYS_CHAR, {piece("\x1a\x0d\x0a"), piece("\x44\x0a")});
    s = open(g);
    EXPECT_EQ(text_read(s, buf, 2), 0u);
    ASSERT_EQ(text_read(s, buf, 2), 2u);
    EXPECT_EQ(to_hex(std::string((char *)buf, 2)), "44 0A");

    fake_file h = stream_of(SYS_CHAR, {end_of_input(), piece("\x45")});
    s = open(h);
    EXPECT_EQ(text_read(s, buf, 1), 0u);
    EXPECT_EQ(text_read(s, buf, 1), 1u);
}

TEST_F(TextRead, ShortReadLeavesTheRestOfTheCallersBuffer)
{
    fake_file f = disk("A");
    text_stream *s = open(f);
    unsigned char buf[2] = {0x77, 0x77};
    EXPECT_EQ(text_read(s, buf, 2), 1u);
    EXPECT_EQ(buf[1], 0x77);
}

TEST_F(TextRead, FailureIsRememberedOnlyForTheStatus)
{
    fake_file f = stream_of(SYS_PIPE, {read_failure(), piece("AB")});
    text_stream *s = open(f);
    unsigned char buf[2];
    EXPECT_EQ(text_read(s, buf, 2), 0u);
    EXPECT_TRUE(s->read_failed);
    EXPECT_EQ(text_read(s, buf, 2), 2u) << "a later read asks the source again";
}

TEST_F(TextRead, OpenAndClose)
{
    EXPECT_EQ(open_text_input(&stream, "missing"), -1);
    fake_file f = disk("A");
    open(f);
    close_text_input(&stream);
    EXPECT_EQ(f.closed, 1);
}

}  // namespace
