// Text-mode reading on arbitrary bytes cut into arbitrary reads, on each kind
// of source, against a translation of the whole input at once.
//
// The input is a control byte, then pieces: a size byte and up to that many
// bytes after it.
//   control bits 0-1  0 disk file, 1 disk file that cannot step back,
//                     2 pipe, 3 console
//   control bits 2-3  the reader's request size: 1, 2, 3 or 5000 bytes
//   size byte s       s bytes below 0xF0, else 4096 + s - 0xF8 (4088-4103),
//                     so that pieces end on either side of a full buffer
// A disk file holds all the pieces, and their sizes cap its successive
// reads. A pipe hands over one piece per read (a long one over several).
// A console's pieces are its reads, lines of at most 4095 bytes; an empty
// one finds the end.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fake_platform.h"
#include "textio/text_stream.h"

namespace {

[[noreturn]] void fail(const char *why)
{
    std::fprintf(stderr, "read_stream_fuzz: %s\n", why);
    std::abort();
}

struct script {
    int source;  // the control byte's bits 0-1
    std::size_t request;
    std::vector<std::string> pieces;
};

script parse(const std::uint8_t *data, std::size_t size)
{
    static const std::size_t requests[4] = {1, 2, 3, 5000};
    script s = {data[0] & 3, requests[(data[0] >> 2) & 3], {}};
    for (std::size_t i = 1; i < size;) {
        std::size_t n = data[i] < 0xF0 ? data[i] : 4096 + data[i] - 0xF8;
        i++;
        n = n < size - i ? n : size - i;
        s.pieces.emplace_back(reinterpret_cast<const char *>(data + i), n);
        i += n;
    }
    return s;
}

// CR LF becomes LF; every other byte stays.
std::string join_pairs(const std::string &in)
{
    std::string out;
    for (std::size_t i = 0; i < in.size(); i++)
        if (!(in[i] == '\r' && i + 1 < in.size() && in[i + 1] == '\n'))
            out += in[i];
    return out;
}

// A file or pipe: the text ends at the first 0x1A.
std::string whole_input_model(const std::string &raw)
{
    return join_pairs(raw.substr(0, raw.find('\x1a')));
}

// A console: each read ends at its own 0x1A. A CR that ends a read, 0x1A
// not cutting it, pairs with an LF that opens the next read. When the next
// read is a single other byte, that byte and the read after it arrive as
// one read: the look-ahead for the CR took the whole of it.
std::string console_model(std::vector<std::string> reads)
{
    std::string out;
    for (std::size_t i = 0; i < reads.size(); i++) {
        std::string r = reads[i];
        std::size_t cut = r.find('\x1a');
        if (cut != std::string::npos) {
            out += join_pairs(r.substr(0, cut));
            continue;
        }
        out += join_pairs(r);
        if (r.empty() || r.back() != '\r' || i + 1 == reads.size() || reads[i + 1].empty())
            continue;
        std::string &next = reads[i + 1];
        if (next[0] == '\n') {
            out.back() = '\n';
            next.erase(0, 1);
        } else if (next.size() == 1 && i + 2 < reads.size()) {
            next += reads[i + 2];
            reads.erase(reads.begin() + (std::ptrdiff_t)i + 2);
        }
    }
    return out;
}

fake_file source_of(const script &s)
{
    return fake_source(s.source, s.pieces);
}

// Everything a file or pipe holds, before it is read.
std::string raw_bytes(const fake_file &f)
{
    if (f.kind == SYS_DISK)
        return f.data;
    std::string all;
    for (const fake_read &r : f.reads)
        all += r.bytes;
    return all;
}

std::string model_of(const fake_file &f)
{
    if (f.kind != SYS_CHAR)
        return whole_input_model(raw_bytes(f));
    std::vector<std::string> reads;
    for (const fake_read &r : f.reads)
        reads.push_back(r.bytes);
    return console_model(reads);
}

// Reads as the converter does, in requests of one size, until the input
// ends; a console, which is asked again after an end, until its reads run
// out. Places of the buffer past the delivered bytes must stay untouched.
std::string receive(text_stream *s, const fake_file &f, std::size_t request)
{
    static unsigned char buf[5000];
    std::string got;
    for (;;) {
        std::memset(buf, 0xA5, request);
        std::size_t k = text_read(s, buf, request);
        if (k > request)
            fail("delivered more than asked for");
        for (std::size_t i = k; i < request; i++)
            if (buf[i] != 0xA5)
                fail("wrote past the delivered bytes");
        got.append(reinterpret_cast<const char *>(buf), k);
        if (k < request && (f.kind != SYS_CHAR || f.reads.empty()))
            return got;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    script sc = parse(data, size);
    reset_fake_world();
    fake_file f = source_of(sc);
    std::string expected = model_of(f);
    bool end_byte = raw_bytes(f).find('\x1a') != std::string::npos;
    fake.names["in"] = &f;

    static text_stream s;
    if (open_text_input(&s, "in") != 0)
        fail("the source did not open");
    if (receive(&s, f, sc.request) != expected)
        fail("the delivered bytes differ from the model");

    // The end is the end again; after a 0x1A a file or pipe is not read.
    if (f.kind != SYS_CHAR) {
        std::size_t requests = f.requests.size();
        unsigned char b;
        if (text_read(&s, &b, 1) != 0)
            fail("bytes after the end of the input");
        if (end_byte && f.requests.size() != requests)
            fail("read on after a 0x1A");
    }
    if (s.read_failed)
        fail("a read failed that never fails");
    close_text_input(&s);
    return 0;
}
