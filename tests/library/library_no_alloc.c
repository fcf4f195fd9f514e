/* The library allocates nothing, in any call: a process that converts a few
   texts with every set of flags, in one call and as streams, and makes no
   call of its own that could allocate (no stdio: a failure is told through
   write), so that valgrind's count of heap allocations for the whole
   process must be 0. It exits 0 when every stream gave the one-shot call's
   bytes, and the manual's example its bytes. */
#include <stddef.h>
#include <string.h>
#include <unistd.h>

#include "tarnex.h"

/* Kanji, ASCII, half-width katakana, a NUL, a lead byte before a CR LF,
   and each kind of line end. */
static const char line[] = "update \x93\xfa\x96\x7b\x8c\xea\x82\xcc\x83\x65\x83\x4c\x83\x58\x83\x67 "
                           "\xb1\xb2\x00x \x82\r\n\r\r\n\nend\r";

/* Several of the bulk path's blocks of 2048 bytes, and room for what they
   give with any flags. */
enum { TEXT = 12000, ROOM = 4 * TEXT };
static unsigned char text[TEXT], whole[ROOM], streamed[ROOM];

static void say(const char *what)
{
    ssize_t written = write(2, what, strlen(what));
    (void)written;
}

/* The text in pieces of `piece` bytes and room of `room` bytes a call;
   the bytes written in all, or ROOM + 1 where the stream failed. */
static size_t convert_in_pieces(size_t size, unsigned flags, size_t piece, size_t room)
{
    tarnex_stream s;
    size_t at = 0, out = 0;
    if (tarnex_init(&s, flags) != 0)
        return ROOM + 1;
    for (;;) {
        size_t n = size - at < piece ? size - at : piece, m = room;
        int status;
        if (out + m > ROOM)
            return ROOM + 1;
        status = tarnex_convert(&s, text + at, &n, streamed + out, &m, at + n == size);
        at += n;
        out += m;
        if (status == TARNEX_DONE)
            return out;
        if (status != TARNEX_INPUT_EMPTY && status != TARNEX_OUTPUT_FULL)
            return ROOM + 1;
    }
}

/* The first `size` bytes of text with every set of flags: the streams
   give the one-shot call's bytes. */
static int check_text(size_t size)
{
    static const size_t sizes[][2] = {{1, 1}, {7, 5}, {2049, 4100}, {TEXT, 3}, {16, 40}};
    int right = 1;
    unsigned flags;
    size_t k;
    for (flags = 0; flags <= TARNEX_BINARY; flags++) {
        size_t n = size, m = tarnex_max_output(size, flags);
        if (tarnex_convert_all(flags, text, &n, whole, &m) != TARNEX_DONE) {
            say("library_no_alloc: a whole text did not convert\n");
            right = 0;
            continue;
        }
        for (k = 0; k < sizeof sizes / sizeof sizes[0]; k++) {
            size_t got = convert_in_pieces(size, flags, sizes[k][0], sizes[k][1]);
            if (got != m || memcmp(streamed, whole, m) != 0) {
                say("library_no_alloc: a stream's bytes differ from the whole text's\n");
                right = 0;
            }
        }
    }
    return right;
}

/* The example of tarnex.h: 41 82 A0 0D 0A. */
static int check_example(void)
{
    static const unsigned char in[] = {0x41, 0x82, 0xA0, 0x0D, 0x0A};
    static const unsigned char want[] = {0x41, 0x1B, 0x24, 0x42, 0x24, 0x22, 0x1B, 0x28, 0x42, 0x0D, 0x0A};
    unsigned char out[32];
    size_t n = sizeof in, m = sizeof out;
    if (tarnex_convert_all(0, in, &n, out, &m) == TARNEX_DONE && m == sizeof want && memcmp(out, want, m) == 0)
        return 1;
    say("library_no_alloc: the example's bytes differ\n");
    return 0;
}

int main(void)
{
    size_t at;
    int right;
    for (at = 0; at < TEXT; at++)
        text[at] = (unsigned char)line[at % (sizeof line - 1)];
    right = check_example();
    right &= check_text(TEXT);
    /* A 0x1A ends a text (unless TARNEX_KEEP_1A) in the middle of a block. */
    text[TEXT / 2 + 3] = 0x1A;
    right &= check_text(TEXT);
    right &= check_text(40);
    return right ? 0 : 1;
}
