// The bulk path against the unit path, in each instruction set of
// wide_sets.h that this processor has: the output and every request, in
// order, must be the same, and the output the model's.
//
// Two ways in: rows of a few bytes put at every offset around the edges
// where the bulk path changes how it works (its blocks of 16, 32 and 64
// bytes and the 4096-byte buffers on both sides), after a run of ASCII or of
// pairs; and random text read in random pieces.
#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "bytes.h"
#include "case_name.h"
#include "convert/convert_text.h"
#include "fake_platform.h"
#include "reference_convert.h"
#include "text_in_runs.h"
#include "textio/text_stream.h"
#include "wide_sets.h"

namespace {

enum { DISK_SOURCE = 0, PIPE_SOURCE = 2 };  // kinds of fake_source

// The unit path's output must be the model's; the bulk path must then give
// the same output and requests in every set.
void expect_paths_agree(const fake_file &source, const std::string &raw, const std::string &where)
{
    fake_run units = run_converter(convert_stream_units, source);
    ASSERT_EQ(to_hex(units.out), to_hex(reference_program(raw))) << where;
    for_each_wide_set([&](const char *set) {
        fake_run bulk = run_converter(convert_stream, source);
        EXPECT_EQ(to_hex(bulk.out), to_hex(units.out)) << where << ", set " << set;
        EXPECT_EQ(bulk.events, units.events) << where << ", set " << set;
    });
}

struct edge_row {
    const char *name;
    std::string bytes;
};

void PrintTo(const edge_row &row, std::ostream *os) { *os << row.name; }

const edge_row edge_rows[] = {
    {"pair", bytes("88 9F")},
    {"lead_then_single", bytes("82 41 42")},
    {"cr_lf", bytes("0D 0A")},
    {"lone_cr", bytes("0D 41")},
    {"cr_cr_lf", bytes("0D 0D 0A")},
    {"lf", bytes("0A")},
    {"end_byte", bytes("1A 41")},
    {"pair_with_nul_trail", bytes("82 00 41")},
    {"kana_and_nul", bytes("B1 00")},
    {"pair_then_cr_lf", bytes("82 A0 0D 0A 82 A2")},
    // The second CR of a block drops a lane of a block that has lost one
    // already. On the way out a block is stored in pieces that end at its
    // LFs, the first from the block's first byte (a write-out's wide blocks
    // start at its first LF): the third LF ends a piece that starts within
    // the block.
    {"two_cr_lf_in_a_block", bytes("0D 0A 41 42 0D 0A 43")},
    {"lf_after_a_blocks_first_byte", bytes("0A 41 42 0A 43 0A")},
    // The top of each range that a block tests: the last lead byte, the
    // last trail byte (of the second row too), the last half-width kana.
    {"range_tops", bytes("DF EA FC 9F FC DF 41")},
    // Placed at the end of the first refill, the CR LF spans two refills
    // and the first CR starts a block that ends at the refill's last byte.
    {"cr_a_block_before_cr_lf", bytes("0D") + std::string(30, 'c') + bytes("0D 0A")},
    // A stretch of lead-class bytes that are pairs' second bytes too, and
    // scripts that change every byte or two, for the block step.
    {"lead_class_second_bytes", bytes("88 9F 9F 82 82 41")},
    {"scripts_alternating", bytes("41 82 A0 42 88 9F 0A 82 A2 B1 81 40")},
};

// Where a row's bytes go: around the edges of the first blocks, and around
// the end of the first buffer (of the input, and with an ASCII run before
// them of the output too).
std::vector<std::size_t> offsets()
{
    std::vector<std::size_t> at;
    for (std::size_t k = 0; k <= 72; k++)
        at.push_back(k);
    for (std::size_t k = TEXT_BUFSIZ - 36; k <= TEXT_BUFSIZ + 4; k++)
        at.push_back(k);
    return at;
}

class ConvertPaths : public testing::TestWithParam<edge_row> {};

TEST_P(ConvertPaths, SameBytesAndRequestsAtEveryEdge)
{
    const std::string &row = GetParam().bytes;
    const std::string fills[] = {"a", bytes("88 9F")};
    for (const std::string &fill : fills) {
        for (std::size_t head : offsets()) {
            std::string raw;
            while (raw.size() < head)
                raw += fill;
            raw = raw.substr(0, head) + row + std::string(40, 'b');
            for (int k = 0; k < 30; k++)
                raw += bytes("82 A0");
            raw += "\r\n";
            for (int kind : {DISK_SOURCE, PIPE_SOURCE}) {
                expect_paths_agree(fake_source(kind, {raw}), raw,
                                   "head " + std::to_string(head) + " fill " + to_hex(fill) +
                                       " kind " + std::to_string(kind));
                if (HasFailure())
                    return;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Edges, ConvertPaths, testing::ValuesIn(edge_rows),
                         case_name<edge_row>);

// Pieces of every size that matters: a byte or a few, a buffer's worth
// give or take one, and any other.
std::vector<std::string> cut_in_pieces(std::mt19937 &rng, const std::string &raw)
{
    static const std::size_t sizes[] = {1, 2, 3, 4095, 4096, 4097};
    std::vector<std::string> pieces;
    for (std::size_t at = 0; at < raw.size();) {
        std::size_t n = rng() % 3 ? 1 + rng() % 6000 : sizes[rng() % 6];
        pieces.push_back(raw.substr(at, n));
        at += n;
    }
    return pieces;
}

TEST(ConvertPathsRandom, TextInPiecesAgainstTheUnitPathAndTheModel)
{
    std::mt19937 rng(4096);
    for (int round = 0; round < 40; round++) {
        std::string raw = text_in_runs(rng, 1 + rng() % 20000);
        std::vector<std::string> pieces = cut_in_pieces(rng, raw);
        for (int kind : {DISK_SOURCE, PIPE_SOURCE}) {
            expect_paths_agree(fake_source(kind, pieces), raw,
                               "round " + std::to_string(round) + " kind " + std::to_string(kind));
            if (HasFailure())
                return;
        }
    }
}

}  // namespace
