// Writing: LF goes out as CR LF. A console gets each call at once; anything
// else gets a 4096-byte buffer (counted before translation) that goes to the
// system in one request when it is full and a byte more comes, or at the end.
//
// The first write-out that fails ends the output: what had reached the
// system stays a prefix of the text, with no hole in it, and the writer
// learns that it may stop.
#include <cstring>

#include "convert/line_ends.h"
#include "cpu/wide_bytes.h"
#include "textio/text_stream.h"

// Hands every byte to the system, continuing after a partial write; only a
// failing write loses the bytes not yet placed.
static int write_all(text_stream *s, const unsigned char *p, std::size_t n)
{
    if (s->kind == SYS_NONE || s->kind == SYS_UNUSABLE) {
        s->write_failed = 1;
        return -1;
    }
    while (n > 0) {
        long r = sys_write(s->handle, p, n);
        if (r <= 0) {
            // A reader that has gone is no fault of ours; stay silent.
            if (r != (long)SYS_BROKEN_PIPE)
                s->write_failed = 1;
            return -1;
        }
        p += r;
        n -= (std::size_t)r;
    }
    return 0;
}

// One system request for up to 4096 bytes given. A block with no LF in it
// goes to the system as it stands.
static int write_block(text_stream *s, const unsigned char *p, std::size_t n)
{
    const void *lf = std::memchr(p, 0x0A, n);
    if (!lf)
        return write_all(s, p, n);
    unsigned char out[2 * TEXT_BUFSIZ + WIDE_MOST];
    return write_all(s, out, expand_line_ends(p, n, (const unsigned char *)lf, out, s->wide));
}

// In blocks of 4096 bytes given, one system request each.
static int write_out(text_stream *s, const unsigned char *p, std::size_t n)
{
    while (n > 0) {
        std::size_t take = n < (std::size_t)TEXT_BUFSIZ ? n : (std::size_t)TEXT_BUFSIZ;
        if (write_block(s, p, take) < 0)
            return -1;
        p += take;
        n -= take;
    }
    return 0;
}

// Position and end meet, so that every later write takes the slow path,
// which refuses it at once.
static int end_output(text_stream *s)
{
    s->write_ended = 1;
    s->pos = s->end = s->buf;
    return -1;
}

int flush_text_output(text_stream *s)
{
    if (!s->buf || s->pos == s->buf)
        return 0;
    std::size_t n = (std::size_t)(s->pos - s->buf);
    s->pos = s->buf;
    return write_out(s, s->buf, n) < 0 ? end_output(s) : 0;
}

int text_write_slow(text_stream *s, const unsigned char *p, std::size_t n)
{
    if (s->write_ended)
        return -1;
    if (!s->buf) {
        if (s->kind == SYS_CHAR)
            return write_out(s, p, n) < 0 ? end_output(s) : 0;
        s->buf = s->pos = s->storage;
        s->end = s->buf + TEXT_BUFSIZ;
    }
    while (n > 0) {
        if (s->pos == s->end && flush_text_output(s) < 0)
            return -1;
        std::size_t room = (std::size_t)(s->end - s->pos);
        std::size_t take = room < n ? room : n;
        std::memcpy(s->pos, p, take);
        s->pos += take;
        p += take;
        n -= take;
    }
    return 0;
}
