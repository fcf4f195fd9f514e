// The program's converter over the text streams, on the in-memory platform:
// the converter holds both streams' positions while it runs, so every unit
// that meets a refill or a full output buffer is checked here, against the
// plain model of the whole program, in each instruction set of the bulk path.
#include <gtest/gtest.h>

#include "bytes.h"
#include "convert/convert_text.h"
#include "fake_platform.h"
#include "reference_convert.h"
#include "textio/text_stream.h"
#include "wide_sets.h"

namespace {

class ConvertText : public testing::Test {
protected:
    void SetUp() override
    {
        reset_fake_world();
        in = out = fake_file();
        out.kind = SYS_DISK;
        fake.std_files[0] = &in;
        fake.std_files[1] = &out;
    }

    std::string run()
    {
        init_standard_streams();
        convert_stream(&text_stdin, &text_stdout);
        flush_all_streams();
        return out.out;
    }

    std::string run_disk(const std::string &raw)
    {
        SetUp();
        in.kind = SYS_DISK;
        in.data = raw;
        return run();
    }

    std::string run_pipe(const std::string &raw, const std::vector<std::size_t> &cuts)
    {
        SetUp();
        in.kind = SYS_PIPE;
        std::size_t from = 0;
        for (std::size_t cut : cuts) {
            if (cut > from && cut < raw.size()) {
                in.reads.push_back(piece(raw.substr(from, cut - from)));
                from = cut;
            }
        }
        if (from < raw.size())
            in.reads.push_back(piece(raw.substr(from)));
        return run();
    }

    // Every system write but the last carries 4096 bytes as they were
    // before LF became CR LF.
    void expect_blocks_of_4096()
    {
        for (std::size_t i = 0; i + 1 < out.writes.size(); i++) {
            const std::string &w = out.writes[i];
            EXPECT_EQ(w.size() - (std::size_t)std::count(w.begin(), w.end(), '\n'), 4096u)
                << "write " << i;
        }
    }

    fake_file in, out;
};

// A pair, a CR LF and a single byte after a pair, at each place around the
// end of the first refill; and the same units around the end of the first
// output block, where a five-byte unit finds too little room.
TEST_F(ConvertText, UnitsAcrossBufferEnds)
{
    const std::string tails[] = {
        bytes("82 A0 41"), bytes("41 0D 0A 42"), bytes("82 A0 82 A2 0D 0A 43"),
        bytes("82 A0 B1 82 0A 44"), bytes("41 82"), bytes("82 A0 0D"),
    };
    for_each_wide_set([&](const char *set) {
        SCOPED_TRACE(set);
        for (const std::string &tail : tails) {
            for (std::size_t head = 4088; head <= 4100; head++) {
                std::string raw = std::string(head, 'a') + tail + std::string(50, 'b');
                std::string expected = reference_program(raw);
                EXPECT_EQ(to_hex(run_disk(raw)), to_hex(expected)) << head << " " << to_hex(tail);
                expect_blocks_of_4096();
                EXPECT_EQ(to_hex(run_pipe(raw, {head + 1})), to_hex(expected)) << head << " " << to_hex(tail);
            }
        }
    });
}

// Kanji runs long enough to fill several output blocks, opened and closed
// at every offset against the block ends.
TEST_F(ConvertText, DesignationsAcrossOutputBlocks)
{
    std::string run_of_pairs;
    for (int i = 0; i < 3000; i++)
        run_of_pairs += bytes(i % 7 ? "88 9F" : "41");
    for_each_wide_set([&](const char *set) {
        SCOPED_TRACE(set);
        for (std::size_t head = 0; head < 8; head++) {
            std::string raw = std::string(head, 'x') + run_of_pairs + "\r\nend";
            EXPECT_EQ(run_disk(raw), reference_program(raw)) << head;
            expect_blocks_of_4096();
        }
    });
}

}  // namespace
