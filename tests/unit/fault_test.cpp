// Every failure the system can inflict on a run, in one table: reads that
// fail, writes that fail or fall short, standard handles that are missing.
// Each row runs the whole program on the in-memory platform and checks what
// reaches standard output and standard error, how much of the input was left
// unread (whether the conversion went on or ended), and the exit status.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "bytes.h"
#include "case_name.h"
#include "fake_platform.h"
#include "run_program.h"

namespace {

const std::string READ_FAILED = "Error: Cannot Read Input\r\n";
const std::string WRITE_FAILED = "Error: Cannot Write Output\r\n";
const std::string OPEN_FAILED = "Error: Cannot Open File\r\n";

// What one run starts with. Standard input is a pipe and the other two are
// disk files unless a row says otherwise; "file" names the opened input.
struct handles {
    fake_file in, out, err, file;
    int missing = -1;         // the standard handle the process lacks
    bool err_to_out = false;  // standard error on standard output's file, as with 2>&1
    std::vector<std::string> args = {"-"};

    handles()
    {
        in.kind = SYS_PIPE;
        out.kind = err.kind = file.kind = SYS_DISK;
    }
};

struct fault_case {
    const char *name;
    std::function<void(handles &)> arrange;
    std::string out, err;
    int status;
    std::string unread;  // what of the input the system never handed over
    const char *order = nullptr;  // which streams were written to, in order
};

fake_file pipe_of(std::deque<fake_read> reads)
{
    fake_file f;
    f.kind = SYS_PIPE;
    f.reads = std::move(reads);
    return f;
}

fake_file disk_of(const std::string &data, std::vector<std::size_t> failing_reads,
                  std::deque<std::size_t> limits = {})
{
    fake_file f;
    f.data = data;
    f.failing_reads = std::move(failing_reads);
    f.read_limits = std::move(limits);
    return f;
}

std::string unread(const fake_file &f)
{
    if (f.kind == SYS_DISK)
        return f.data.substr(std::min(f.pos, f.data.size()));
    std::string rest;
    for (const fake_read &r : f.reads)
        rest += r.bytes;
    return rest;
}

const std::string block(4096, 'a');

const fault_case fault_cases[] = {
    // Reads. A failed refill ends the conversion; the message follows the
    // converted text. After a single-byte unit the converter asks for one
    // byte more even when the input has already ended, so a source that
    // recovers may hand over what follows; none of it is converted.
    {"read fails at the first refill",
     [](handles &h) { h.in = pipe_of({read_failure(), piece("A")}); },
     "", READ_FAILED, 1, "A"},
    {"disk read fails at the first refill",
     [](handles &h) { h.args = {"file"}; h.file = disk_of("AB", {0}); },
     "", READ_FAILED, 1, "AB"},
    {"disk read fails mid-file",
     [](handles &h) { h.args = {"file"}; h.file = disk_of(std::string(10000, 'x'), {1}); },
     std::string(4096, 'x'), READ_FAILED, 1, std::string(10000 - 4096, 'x')},
    {"pipe read fails mid-input, message after the text",
     [](handles &h) {
         h.in = pipe_of({piece("AB\r\n"), read_failure(), piece("C"), piece("D")});
         h.err_to_out = true;
     },
     "AB\r\n" + READ_FAILED, "", 1, "CD"},
    {"message after the text, standard error a console",
     [](handles &h) {
         h.in = pipe_of({piece("AB"), read_failure()});
         h.err.kind = SYS_CHAR;
     },
     "AB", READ_FAILED, 1, "", "out err"},
    {"held byte lost with the failing refill",
     [](handles &h) { h.in = pipe_of({piece("A\r"), piece("B"), read_failure(), piece("C"), piece("D")}); },
     "A\r", READ_FAILED, 1, "CD"},
    // The look-ahead after a CR that ends a refill fails: the CR stands
    // alone, and the next refill asks the source again.
    {"look-ahead failure went unreported on a pipe",
     [](handles &h) { h.in = pipe_of({piece("A\r"), read_failure(), piece("\nB")}); },
     "A\r\r\nB", READ_FAILED, 1, ""},
    {"look-ahead failure went unreported on a disk file",
     [](handles &h) { h.args = {"file"}; h.file = disk_of("A\r\nB", {1}, {2}); },
     "A\r\r\nB", READ_FAILED, 1, ""},

    // Writes: the first write-out that fails ends the conversion. What the
    // system took before it stays, a prefix of the text; nothing more is
    // read, converted or written.
    {"write fails after taking part of a block",
     [](handles &h) {
         h.in = pipe_of({piece(block + "\x82\xa0"), piece("Q")});
         h.out.write_results = {2, SYS_FAILED};
     },
     "aa", WRITE_FAILED, 1, "Q"},
    {"write takes nothing",
     [](handles &h) {
         h.in = pipe_of({piece(block + "\x82\xa0"), piece("Q")});
         h.out.write_results = {2, 0};
     },
     "aa", WRITE_FAILED, 1, "Q"},
    {"reader gone: silent, and the input is read no further",
     [](handles &h) {
         h.in = pipe_of({piece(block + "\x82\xa0"), piece("Q")});
         h.out.write_results = {2, SYS_BROKEN_PIPE};
     },
     "aa", "", 0, "Q"},
    {"write fails at the first block",
     [](handles &h) {
         h.in = pipe_of({piece(std::string(5000, 'a')), piece("tail")});
         h.out.write_results = {SYS_FAILED};
     },
     "", WRITE_FAILED, 1, "tail"},
    {"console write fails: no later unit follows",
     [](handles &h) {
         h.in = pipe_of({piece("A\x82\xa0" "B"), piece("C")});
         h.out.kind = SYS_CHAR;
         h.out.write_results = {1, SYS_FAILED};
     },
     "A", WRITE_FAILED, 1, "C"},
    {"console reader gone: the kanji run is not closed",
     [](handles &h) {
         h.in = pipe_of({piece("\x82\xa0"), piece("CD"), piece("E")});
         h.out.kind = SYS_CHAR;
         h.out.write_results = {5, SYS_BROKEN_PIPE};
     },
     "\x1b$B$\"", "", 0, "E"},
    {"write fails when the output is written out at the end",
     [](handles &h) {
         h.in = pipe_of({piece("A")});
         h.out.write_results = {SYS_FAILED};
     },
     "", WRITE_FAILED, 1, ""},
    {"short writes are continued",
     [](handles &h) {
         h.in = pipe_of({piece("abcdefg\n")});
         h.out.write_results = {3, 0x7fff};
     },
     "abcdefg\r\n", "", 0, ""},
    {"read and write both fail",
     [](handles &h) {
         h.in = pipe_of({piece("A"), read_failure()});
         h.out.write_results = {SYS_FAILED};
     },
     "", READ_FAILED + WRITE_FAILED, 1, ""},

    // Standard error: a message that cannot be written is lost, the status
    // is kept.
    {"standard error fails on the usage",
     [](handles &h) { h.args = {}; h.err.write_results = {SYS_FAILED}; },
     "", "", 2, "C"},
    {"standard error fails on the open failure",
     [](handles &h) { h.args = {"missing"}; h.err.write_results = {SYS_FAILED}; },
     "", "", 1, "C"},
    {"standard error fails after a read failure",
     [](handles &h) {
         h.in = pipe_of({piece("AB"), read_failure()});
         h.err.write_results = {SYS_FAILED};
     },
     "AB", "", 1, ""},
    {"output and a console's standard error both fail: the second message is not tried",
     [](handles &h) {
         h.in = pipe_of({piece("A"), read_failure()});
         h.out.write_results = {SYS_FAILED};
         h.err.kind = SYS_CHAR;
         h.err.write_results = {SYS_FAILED};
     },
     "", "", 1, "", "out err"},
    {"standard error takes a message in parts",
     [](handles &h) { h.args = {"missing"}; h.err.write_results = {5, 3}; },
     "", OPEN_FAILED, 1, "C"},

    // Missing standard handles, and handles that are there but cannot be
    // looked at: reads and writes on those fail, and are reported.
    {"no standard input", [](handles &h) { h.missing = 0; }, "", "", 0, "C"},
    {"standard input cannot be looked at", [](handles &h) { h.in.kind = SYS_UNUSABLE; },
     "", READ_FAILED, 1, "C"},
    {"standard output cannot be looked at", [](handles &h) { h.out.kind = SYS_UNUSABLE; },
     "", WRITE_FAILED, 1, ""},
    {"no standard output, nothing to write",
     [](handles &h) { h.missing = 1; h.in = pipe_of({}); },
     "", "", 0, ""},
    {"no standard output", [](handles &h) { h.missing = 1; }, "", WRITE_FAILED, 1, ""},
    {"no standard error", [](handles &h) { h.missing = 2; }, "C", "", 0, ""},
    {"no standard error, open fails",
     [](handles &h) { h.missing = 2; h.args = {"missing"}; },
     "", "", 1, "C"},
};

int run(handles &h)
{
    reset_fake_world();
    h.out.tag = 'o';
    h.err.tag = 'e';
    fake_file *std_files[3] = {&h.in, &h.out, h.err_to_out ? &h.out : &h.err};
    for (int i = 0; i < 3; i++)
        fake.std_files[i] = i == h.missing ? nullptr : std_files[i];
    fake.names["file"] = &h.file;
    return run_program(h.args);
}

// Which stream each system write went to, in order, from the request log.
std::string write_order()
{
    std::string order;
    for (std::size_t at = 0, next; (next = fake.events.find(';', at)) != std::string::npos; at = next + 1)
        if (fake.events[at] == 'w')
            order += std::string(order.empty() ? "" : " ") + (fake.events[at + 1] == 'o' ? "out" : "err");
    return order;
}

void PrintTo(const fault_case &c, std::ostream *os)
{
    *os << c.name;
}

class Faults : public testing::TestWithParam<fault_case> {};

TEST_P(Faults, Outcome)
{
    const fault_case &c = GetParam();
    handles h;
    h.in.reads = {piece("C")};
    c.arrange(h);
    int status = run(h);
    EXPECT_EQ(to_hex(h.out.out), to_hex(c.out));
    EXPECT_EQ(h.err.out, c.err);
    EXPECT_EQ(status, c.status);
    bool from_file = h.args == std::vector<std::string>{"file"};
    EXPECT_EQ(unread(from_file ? h.file : h.in), c.unread);
    if (c.order) {
        EXPECT_EQ(write_order(), c.order);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Faults, testing::ValuesIn(fault_cases), case_name<fault_case>);

}  // namespace
