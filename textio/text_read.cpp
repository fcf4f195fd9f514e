// Reading: refills of up to 4096 bytes from the source, translated in place.
//
//   0x1A       ends the refill; on a disk file or pipe it ends the input for
//              good, on a console only the current read.
//   CR LF      one LF, wherever the pair falls against the refills.
//   other CR   passes through, also as the very last byte of the input.
//
// A CR that ends a refill needs one byte more to decide. A disk file reads
// it and steps back, so the next refill starts with it; a pipe or console
// cannot step back and keeps it in held_byte for the next refill.
#include <cstring>

#include "convert/line_ends.h"
#include "textio/text_stream.h"

enum { CR = 0x0D, LF = 0x0A, EOF_BYTE = 0x1A };

// The CR at the end of a refill, given that j bytes came before it in this
// refill. Returns the refill's new length.
static std::size_t settle_final_cr(text_stream *s, std::size_t j)
{
    unsigned char *b = s->buf;
    unsigned char next;
    long r = sys_read(s->handle, &next, 1);
    if (r != 1) {
        if (r < 0)
            s->read_failed = 1;
        b[j++] = CR;
        return j;
    }
    if (s->kind == SYS_DISK) {
        if (next == LF && j == 0) {
            // Stepping back would leave this refill empty, which reads as
            // the end of the input: take the pair here instead.
            b[j++] = LF;
            return j;
        }
        if (sys_step_back(s->handle) == 0) {
            if (next != LF)
                b[j++] = CR;
            return j;
        }
        // A file that cannot step back keeps the byte as a pipe does
        // rather than lose it.
    }
    if (next == LF) {
        b[j++] = LF;
    } else {
        b[j++] = CR;
        s->held_byte = next;
    }
    return j;
}

// Translates the n raw bytes at the start of the buffer; returns how many
// bytes the refill yields.
static std::size_t translate_input(text_stream *s, std::size_t n)
{
    unsigned char *b = s->buf;
    const void *cut = std::memchr(b, EOF_BYTE, n);
    if (cut) {
        n = (std::size_t)((const unsigned char *)cut - b);
        if (s->kind != SYS_CHAR)
            s->source_ended = 1;
    }
    std::size_t used;
    std::size_t j = join_line_ends(b, n, b, &used, s->wide);
    if (used == n)
        return j;
    if (cut) {
        b[j++] = CR;  // the 0x1A after it was a byte of this refill
        return j;
    }
    return settle_final_cr(s, j);
}

// One request to the source. Returns how many bytes are now readable.
static std::size_t refill(text_stream *s)
{
    if (!s->buf)
        s->buf = s->storage;
    s->pos = s->end = s->buf;
    if (s->source_ended)
        return 0;
    std::size_t n = 0;
    if (s->held_byte >= 0) {
        s->buf[n++] = (unsigned char)s->held_byte;
        s->held_byte = -1;
    }
    long r;
    if (s->kind == SYS_NONE || s->kind == SYS_UNUSABLE)
        r = SYS_FAILED;
    else if (n == 1 && s->buf[0] == EOF_BYTE && s->kind != SYS_CHAR)
        r = 0;  // the input ends at the held 0x1A: read no further
    else
        r = sys_read(s->handle, s->buf + n, TEXT_BUFSIZ - n);
    if (r < 0) {
        if (s->kind != SYS_NONE)
            s->read_failed = 1;
        return 0;
    }
    s->end = s->buf + translate_input(s, n + (std::size_t)r);
    return (std::size_t)(s->end - s->pos);
}

std::size_t text_read_slow(text_stream *s, unsigned char *p, std::size_t n)
{
    std::size_t done = 0;
    for (;;) {
        std::size_t have = (std::size_t)(s->end - s->pos);
        std::size_t take = have < n - done ? have : n - done;
        if (take) {
            std::memcpy(p + done, s->pos, take);
            s->pos += take;
            done += take;
        }
        if (done == n || refill(s) == 0)
            return done;
    }
}
