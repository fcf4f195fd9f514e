// Writing: LF goes out as CR LF. A console gets each call at once; anything
// else gets a 4096-byte buffer (counted before translation) that goes to the
// system in one request when it is full and a byte more comes, or at the end.
#include <cstring>

#include "textio/text_stream.h"

// Hands every byte to the system, continuing after a partial write; only a
// failing write loses the bytes not yet placed.
static int write_all(text_stream *s, const unsigned char *p, std::size_t n)
{
    if (s->kind == SYS_NONE) {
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

static std::size_t expand_line_ends(const unsigned char *p, std::size_t n, unsigned char *out)
{
    std::size_t j = 0;
    for (std::size_t i = 0; i < n; i++) {
        if (p[i] == 0x0A)
            out[j++] = 0x0D;
        out[j++] = p[i];
    }
    return j;
}

// One system request per 4096 bytes given, after translation.
static int write_out(text_stream *s, const unsigned char *p, std::size_t n)
{
    unsigned char out[2 * TEXT_BUFSIZ];
    while (n > 0) {
        std::size_t take = n < TEXT_BUFSIZ ? n : TEXT_BUFSIZ;
        if (write_all(s, out, expand_line_ends(p, take, out)) < 0)
            return -1;
        p += take;
        n -= take;
    }
    return 0;
}

int flush_text_output(text_stream *s)
{
    if (!s->buf || s->pos == s->buf)
        return 0;
    std::size_t n = (std::size_t)(s->pos - s->buf);
    s->pos = s->buf;  // emptied whether or not the write-out succeeds
    return write_out(s, s->buf, n);
}

void text_write_slow(text_stream *s, const unsigned char *p, std::size_t n)
{
    if (!s->buf) {
        if (s->kind == SYS_CHAR) {
            write_out(s, p, n);
            return;
        }
        s->buf = s->pos = s->storage;
        s->end = s->buf + TEXT_BUFSIZ;
    }
    while (n > 0) {
        if (s->pos == s->end && flush_text_output(s) < 0)
            return;  // the rest of this call is lost with the buffer
        std::size_t room = (std::size_t)(s->end - s->pos);
        std::size_t take = room < n ? room : n;
        std::memcpy(s->pos, p, take);
        s->pos += take;
        p += take;
        n -= take;
    }
}
