// Text-mode byte streams: the only way the program reads or writes.
//
// Reading turns CR LF into LF and stops at 0x1A; writing turns LF into
// CR LF. Streams other than a console are buffered 4096 bytes at a time.
// A stream is one plain struct; the common case of text_read and text_write
// compares two pointers and copies, and everything else (refill, write-out,
// first use) is a real call.
#pragma once

#include <cstddef>
#include <cstring>

#include "platform/platform.h"

enum { TEXT_BUFSIZ = 4096 };

struct text_stream {
    sys_handle handle;
    int kind;                  // a sys_kind; SYS_NONE when there is no handle
    int writing;               // 0: the input, 1: standard output or error
    unsigned char *buf;        // null until the first use that needs it
    unsigned char *pos;        // reading: next byte; writing: next free place
    unsigned char *end;        // reading: end of the bytes; writing: buf + TEXT_BUFSIZ
    int held_byte;             // -1, or a byte the last refill read ahead
    int source_ended;          // a 0x1A was met: the input is over for good
    int read_failed;           // these two only decide the exit status;
    int write_failed;          // behaviour never depends on them
    unsigned char storage[TEXT_BUFSIZ];
};

extern text_stream text_stdin;
extern text_stream text_stdout;
extern text_stream text_stderr;

void init_standard_streams();
void flush_all_streams();

// 0 on success; -1 when the name cannot be opened (nothing is left open).
int open_text_input(text_stream *s, const char *name);
void close_text_input(text_stream *s);

// Writes out what a write stream's buffer holds; -1 if that failed.
int flush_text_output(text_stream *s);

std::size_t text_read_slow(text_stream *s, unsigned char *p, std::size_t n);
void text_write_slow(text_stream *s, const unsigned char *p, std::size_t n);

// Delivers up to n translated bytes; fewer only at the end of the input or
// when the source fails. Places of p past the delivered bytes are untouched.
inline std::size_t text_read(text_stream *s, unsigned char *p, std::size_t n)
{
    if (n <= (std::size_t)(s->end - s->pos)) {
        std::memcpy(p, s->pos, n);
        s->pos += n;
        return n;
    }
    return text_read_slow(s, p, n);
}

inline void text_write(text_stream *s, const unsigned char *p, std::size_t n)
{
    if (n <= (std::size_t)(s->end - s->pos)) {
        std::memcpy(s->pos, p, n);
        s->pos += n;
        return;
    }
    text_write_slow(s, p, n);
}
