// The bulk path against the unit path where the bulk path changes how it
// works: at the edges of its blocks (16, 32 and 64 bytes) and of the 4096-byte
// buffers on both sides. Each row puts a few bytes at every offset around
// those edges, after a run of ASCII or of pairs, and runs the program's
// converter in each instruction set this processor has and the unit path:
// the output and every request, in order, must be the same, and the output
// the model's.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "bytes.h"
#include "case_name.h"
#include "convert/convert_text.h"
#include "fake_platform.h"
#include "reference_convert.h"
#include "textio/text_stream.h"
#include "wide_sets.h"

namespace {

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

struct result {
    std::string out, events;
};

result run(void (*convert)(text_stream *, text_stream *), sys_kind kind, const std::string &raw)
{
    reset_fake_world();
    fake_file in, out;
    in.tag = 'i';
    out.tag = 'o';
    in.kind = kind;
    if (kind == SYS_DISK)
        in.data = raw;
    else
        in.reads.push_back(piece(raw));
    fake.std_files[0] = &in;
    fake.std_files[1] = &out;
    init_standard_streams();
    convert(&text_stdin, &text_stdout);
    flush_all_streams();
    return {out.out, fake.events};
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
            std::string expected = reference_program(raw);
            for (sys_kind kind : {SYS_DISK, SYS_PIPE}) {
                result units = run(convert_stream_units, kind, raw);
                ASSERT_EQ(to_hex(units.out), to_hex(expected)) << head;
                for (wide_set_choice set : wide_set_choices()) {
                    wide_set_allowed = set.set;
                    result bulk = run(convert_stream, kind, raw);
                    allow_every_wide_set();
                    ASSERT_EQ(to_hex(bulk.out), to_hex(units.out)) << "head " << head << " fill "
                        << to_hex(fill) << " kind " << kind << " " << set.name;
                    ASSERT_EQ(bulk.events, units.events) << "head " << head << " fill "
                        << to_hex(fill) << " kind " << kind << " " << set.name;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Edges, ConvertPaths, testing::ValuesIn(edge_rows),
                         case_name<edge_row>);

}  // namespace
