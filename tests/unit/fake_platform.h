// An in-memory platform: scripted reads, recorded writes, and failures on
// demand. Linked into the unit tests in place of a real backend.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"

// What one read of a pipe or console finds: bytes (a read takes what it
// asks for and leaves the rest), the end (result 0) or a failure.
struct fake_read {
    std::string bytes;
    long result = 0;  // used when bytes is empty: 0 or SYS_FAILED
};

inline fake_read piece(const std::string &bytes) { return {bytes, 0}; }
inline fake_read end_of_input() { return {"", 0}; }
inline fake_read read_failure() { return {"", SYS_FAILED}; }

struct fake_file {
    sys_kind kind = SYS_DISK;
    char tag = '?';  // names the file in fake.events

    // A disk file: its bytes and position; read_limits caps the next reads.
    std::string data;
    std::size_t pos = 0;
    std::deque<std::size_t> read_limits;
    std::vector<std::size_t> failing_reads;  // numbers of the reads that fail
    bool can_step_back = true;

    // A pipe or console: what each read finds, in order; then the end.
    std::deque<fake_read> reads;

    // Every read request's size, and how many times the file was closed.
    std::vector<std::size_t> requests;
    int closed = 0;

    // Writing: what each write request offered, what was taken in all, and
    // scripted results for the next writes (a count taken, SYS_FAILED or
    // SYS_BROKEN_PIPE); with none left, every write takes all.
    std::vector<std::string> writes;
    std::string out;
    std::deque<long> write_results;
};

// The world the backend answers from. Reset before each test.
struct fake_world {
    fake_file *std_files[3] = {nullptr, nullptr, nullptr};
    std::map<std::string, fake_file *> names;
    // Every request in order, across files: "r", "w" or "b" (step back),
    // the file's tag, the size asked for and the result, as "ri4096=4096;".
    std::string events;
};

extern fake_world fake;

void reset_fake_world();

// A source made of pieces, as the stream fuzz targets script it. kind: 0 a
// disk file, 1 a disk file that cannot step back, 2 a pipe, 3 a console.
// A disk file holds all the pieces, and their sizes cap its successive
// reads; a pipe hands over one piece per read (a long one over several); a
// console's pieces are its reads, lines of at most 4095 bytes, an empty one
// the end.
fake_file fake_source(int kind, const std::vector<std::string> &pieces);

struct text_stream;

// What a converter leaves on the in-memory platform: its output, and every
// request in order.
struct fake_run {
    std::string out, events;
};

// Runs `convert` (convert_stream or convert_stream_units) from `source` on
// standard input to a disk file on standard output, in a world of its own,
// and writes out what it left buffered.
fake_run run_converter(void (*convert)(text_stream *, text_stream *), const fake_file &source);
