/* libtarnex against glibc's iconv(3) on messages of about 1 KB, converted
 * one at a time in process, as mail and news software converts them. It is
 * the C half of bench/library_bench.py, which picks the messages, times
 * Python's codecs itself and asks this program for the other contestants'
 * turns, so that all of them take turns in one run.
 *
 *   library_bench outputs MESSAGES > OUTPUTS
 *       each message's output from libtarnex (TARNEX_BINARY) and then from
 *       iconv, for the choice of messages that every converter agrees on
 *   library_bench serve MESSAGES
 *       checks every contestant's output on every message, then reads a
 *       line at a time from standard input, a contestant's name and a
 *       count of passes, converts every message with it that many times
 *       and answers with the thread's CPU seconds
 *
 * MESSAGES and OUTPUTS hold records: a length (4 bytes, little-endian),
 * then that many bytes. The contestants:
 *   all       tarnex_convert_all with TARNEX_BINARY
 *   stream    tarnex_init and one tarnex_convert with `last`, TARNEX_BINARY
 *   default   tarnex_convert_all with the flags 0 (LF written as CR LF)
 *   iconv     SHIFT_JIS to ISO-2022-JP through one descriptor kept for the
 *             run, with the call that closes the kanji run and starts the
 *             descriptor anew after each message
 * Each writes message k into the same room, rooms[k % ROOMS], far larger
 * than any message's output. Sixteen rooms, not one: on the virtual machine
 * that this was written on, a call took up to twice as long when its output
 * went to an unlucky physical page (a few pages in a hundred, the same ones
 * all through a process), so that with one room whole runs came out up to
 * 1.9 times apart; over sixteen the draws average out. */
#include <iconv.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "tarnex.h"

enum { MOST_MESSAGES = 1 << 16, ROOM = 1 << 16, ROOMS = 16 };

static unsigned char *text;
static const unsigned char *message[MOST_MESSAGES];
static size_t length[MOST_MESSAGES];
static size_t messages;
static unsigned char rooms[ROOMS][ROOM], expected[ROOM];
static iconv_t descriptor;

static int fail(const char *what)
{
    fprintf(stderr, "library_bench: %s\n", what);
    return 1;
}

static int read_messages(const char *path)
{
    FILE *f = fopen(path, "rb");
    long size;
    size_t at = 0;
    if (!f || fseek(f, 0, SEEK_END) != 0 || (size = ftell(f)) < 0 || fseek(f, 0, SEEK_SET) != 0)
        return fail("cannot read the messages");
    text = malloc((size_t)size + 1);
    if (!text || fread(text, 1, (size_t)size, f) != (size_t)size)
        return fail("cannot read the messages");
    fclose(f);
    while (at + 4 <= (size_t)size && messages < MOST_MESSAGES) {
        size_t n = text[at] | (size_t)text[at + 1] << 8 | (size_t)text[at + 2] << 16 |
                   (size_t)text[at + 3] << 24;
        if (n > (size_t)size - at - 4 || tarnex_max_output(n, 0) > ROOM)
            return fail("a message runs past the file's end, or is too long");
        message[messages] = text + at + 4;
        length[messages++] = n;
        at += 4 + n;
    }
    return at == (size_t)size ? 0 : fail("the messages file does not end with a message");
}

/* Each contestant converts message k into room(k) and returns the length
 * of its output, or (size_t)-1 where it fails. */
typedef size_t contestant(size_t k);

static unsigned char *room(size_t k) { return rooms[k % ROOMS]; }

static size_t one_shot(size_t k, unsigned flags)
{
    size_t n = length[k], m = ROOM;
    return tarnex_convert_all(flags, message[k], &n, room(k), &m) == TARNEX_DONE ? m : (size_t)-1;
}

static size_t tarnex_all(size_t k) { return one_shot(k, TARNEX_BINARY); }
static size_t tarnex_default(size_t k) { return one_shot(k, 0); }

static size_t tarnex_streaming(size_t k)
{
    tarnex_stream s;
    size_t n = length[k], m = ROOM;
    if (tarnex_init(&s, TARNEX_BINARY) != 0)
        return (size_t)-1;
    return tarnex_convert(&s, message[k], &n, room(k), &m, 1) == TARNEX_DONE ? m : (size_t)-1;
}

static size_t glibc_iconv(size_t k)
{
    char *in = (char *)message[k], *out = (char *)room(k);
    size_t in_left = length[k], out_left = ROOM;
    if (iconv(descriptor, &in, &in_left, &out, &out_left) == (size_t)-1 ||
        iconv(descriptor, NULL, NULL, &out, &out_left) == (size_t)-1)
        return (size_t)-1;
    return ROOM - out_left;
}

static const struct {
    const char *name;
    contestant *convert;
} contestants[] = {
    {"all", tarnex_all},
    {"stream", tarnex_streaming},
    {"default", tarnex_default},
    {"iconv", glibc_iconv},
};
enum { CONTESTANTS = sizeof contestants / sizeof *contestants };

static void put_record(const unsigned char *p, size_t n)
{
    unsigned char size[4] = {(unsigned char)n, (unsigned char)(n >> 8), (unsigned char)(n >> 16),
                             (unsigned char)(n >> 24)};
    fwrite(size, 1, 4, stdout);
    fwrite(p, 1, n, stdout);
}

static int write_outputs(void)
{
    size_t k, n;
    for (k = 0; k < messages; k++) {
        put_record(room(k), (n = tarnex_all(k)) == (size_t)-1 ? 0 : n);
        put_record(room(k), (n = glibc_iconv(k)) == (size_t)-1 ? 0 : n);
    }
    return fflush(stdout) == 0 ? 0 : fail("cannot write the outputs");
}

/* The flags 0 write each LF as CR LF: the messages' line ends are LF or CR
 * LF, and their outputs the same, with CR before every LF. */
static size_t with_cr_lf(const unsigned char *p, size_t n, unsigned char *out)
{
    size_t i, j = 0;
    for (i = 0; i < n; i++) {
        if (p[i] == 0x0A && (i == 0 || p[i - 1] != 0x0D))
            out[j++] = 0x0D;
        out[j++] = p[i];
    }
    return j;
}

/* Every contestant on every message: the bytes that iconv gives, or with
 * the flags 0 those bytes with CR LF line ends. */
static int check(void)
{
    static unsigned char lf_expected[2 * ROOM];
    size_t k, c;
    for (k = 0; k < messages; k++) {
        size_t n = glibc_iconv(k), n_lf;
        if (n == (size_t)-1)
            return fail("iconv refused a message");
        memcpy(expected, room(k), n);
        n_lf = with_cr_lf(expected, n, lf_expected);
        for (c = 0; c < CONTESTANTS; c++) {
            int lf = contestants[c].convert == tarnex_default;
            size_t m = contestants[c].convert(k);
            if (m != (lf ? n_lf : n) || memcmp(room(k), lf ? lf_expected : expected, m) != 0) {
                fprintf(stderr, "library_bench: %s differs from iconv on message %zu\n",
                        contestants[c].name, k);
                return 1;
            }
        }
    }
    return 0;
}

static double thread_seconds(void)
{
    struct timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

static int serve(void)
{
    char line[64], name[32];
    unsigned passes;
    while (fgets(line, sizeof line, stdin)) {
        size_t c, k, sum = 0;
        double start;
        if (sscanf(line, "%31s %u", name, &passes) != 2)
            return fail("a turn is a contestant's name and a count of passes");
        for (c = 0; c < CONTESTANTS && strcmp(name, contestants[c].name) != 0; c++)
            ;
        if (c == CONTESTANTS)
            return fail("no such contestant");
        start = thread_seconds();
        for (; passes > 0; passes--)
            for (k = 0; k < messages; k++)
                sum += contestants[c].convert(k);
        /* The sum of the lengths goes out with the time, so that no pass
         * can be left out. */
        printf("%.9f %zu\n", thread_seconds() - start, sum);
        fflush(stdout);
    }
    return 0;
}

int main(int argc, char **argv)
{
    int outputs = argc == 3 && strcmp(argv[1], "outputs") == 0;
    if (argc != 3 || (!outputs && strcmp(argv[1], "serve") != 0)) {
        fprintf(stderr, "usage: library_bench outputs|serve MESSAGES\n");
        return 2;
    }
    descriptor = iconv_open("ISO-2022-JP", "SHIFT_JIS");
    if (descriptor == (iconv_t)-1)
        return fail("iconv has no SHIFT_JIS to ISO-2022-JP");
    if (read_messages(argv[2]) != 0)
        return 1;
    if (outputs)
        return write_outputs();
    return check() != 0 ? 1 : serve();
}
