// Text-mode byte streams: the only way the program reads or writes.
//
// Reading turns CR LF into LF and stops at 0x1A; writing turns LF into
// CR LF. Streams other than a console are buffered 4096 bytes at a time.
// A stream is one plain struct; the common case of text_read and text_write
// compares two pointers and copies, and everything else (refill, write-out,
// first use) is a real call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

enum { TEXT_BUFSIZ = 4096 };

struct text_stream {
    sys_handle handle;
    int kind;                  // a sys_kind; SYS_NONE when there is no handle,
                               // SYS_UNUSABLE when it fails every request
    unsigned char *buf;        // null until the first use that needs it
    unsigned char *pos;        // reading: next byte; writing: next free place
    unsigned char *end;        // reading: end of the bytes; writing: buf + TEXT_BUFSIZ
    int held_byte;             // -1, or a byte the last refill read ahead
    int source_ended;          // a 0x1A was met: the input is over for good
    int write_ended;           // a write-out failed: the output takes nothing more
    int read_failed;           // these two only decide the exit status;
    int write_failed;          // behaviour never depends on them
    int wide;                  // line ends translated in wide blocks (the bulk path's;
                               // the same bytes either way)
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
// 0, or -1 when the output has failed: this call's bytes, and any later
// call's, are lost, and the writer should stop.
int text_write_slow(text_stream *s, const unsigned char *p, std::size_t n);

// A stream's fast path, with the stream's position held in a cursor: a
// plain local of the caller. A loop that reads or writes a unit at a time
// opens a cursor for each stream and calls text_read and text_write on the
// cursors. Since the address of such a local goes nowhere else, the compiler
// keeps its pointers in registers from one call to the next, where the
// position in the stream itself would be reloaded after every byte stored
// (any store through an unsigned char pointer might have changed it). Only
// a refill or a write-out goes back to the stream.
//
// While a cursor is open, the stream's own position is out of date: the
// stream is used only through the cursor until the cursor is closed.
struct text_cursor {
    text_stream *stream;
    unsigned char *pos;
    unsigned char *end;
};

inline text_cursor open_cursor(text_stream *s)
{
    return {s, s->pos, s->end};
}

inline void close_cursor(text_cursor *c)
{
    c->stream->pos = c->pos;
}

// The cursor's slow paths pass the bytes of a small request through an
// array of their own, so that the caller's window or unit never has its
// address taken and the compiler can keep it in registers too.
enum { CURSOR_SMALL_REQUEST = 8 };

inline std::size_t cursor_read_slow(text_cursor *c, unsigned char *p, std::size_t n)
{
    close_cursor(c);
    std::size_t got;
    if (n <= CURSOR_SMALL_REQUEST) {
        unsigned char bytes[CURSOR_SMALL_REQUEST];
        got = text_read_slow(c->stream, bytes, n);
        for (std::size_t i = 0; i < n; i++)
            if (i < got)
                p[i] = bytes[i];
    } else {
        got = text_read_slow(c->stream, p, n);
    }
    *c = open_cursor(c->stream);
    return got;
}

inline int cursor_write_slow(text_cursor *c, const unsigned char *p, std::size_t n)
{
    close_cursor(c);
    int r;
    if (n <= CURSOR_SMALL_REQUEST) {
        unsigned char bytes[CURSOR_SMALL_REQUEST];
        for (std::size_t i = 0; i < n; i++)
            bytes[i] = p[i];
        r = text_write_slow(c->stream, bytes, n);
    } else {
        r = text_write_slow(c->stream, p, n);
    }
    *c = open_cursor(c->stream);
    return r;
}

// Whether n bytes can be had or placed without the slow path. For the
// converter's constant sizes this comes down to one comparison: of the two
// pointers for one byte, of the end with the position moved on for more
// (as integers, since the position moved on may lie past the buffer).
inline int cursor_has_room(const text_cursor *c, std::size_t n)
{
    if (n == 1)
        return c->pos != c->end;
    return (std::uintptr_t)c->pos + n <= (std::uintptr_t)c->end;
}

// The copies go byte by byte rather than through memcpy: a caller's
// two-byte window then stays two byte registers instead of one 16-bit
// value that the caller has to take apart again.
inline std::size_t text_read(text_cursor *c, unsigned char *p, std::size_t n)
{
    if (cursor_has_room(c, n)) {
        for (std::size_t i = 0; i < n; i++)
            p[i] = c->pos[i];
        c->pos += n;
        return n;
    }
    return cursor_read_slow(c, p, n);
}

// 0, or -1 once the output has failed. Only the slow path can fail, so a
// caller's test of the result costs nothing on the fast path.
inline int text_write(text_cursor *c, const unsigned char *p, std::size_t n)
{
    if (cursor_has_room(c, n)) {
        for (std::size_t i = 0; i < n; i++)
            c->pos[i] = p[i];
        c->pos += n;
        return 0;
    }
    return cursor_write_slow(c, p, n);
}

// Delivers up to n translated bytes; fewer only at the end of the input or
// when the source fails. Places of p past the delivered bytes are untouched.
inline std::size_t text_read(text_stream *s, unsigned char *p, std::size_t n)
{
    text_cursor c = open_cursor(s);
    std::size_t got = text_read(&c, p, n);
    close_cursor(&c);
    return got;
}

inline int text_write(text_stream *s, const unsigned char *p, std::size_t n)
{
    text_cursor c = open_cursor(s);
    int r = text_write(&c, p, n);
    close_cursor(&c);
    return r;
}
