/* The floor of tarnex's own requests: makes the reads, writes and seeks of
 * a recording of a tarnex run, of the same sizes and in the same order,
 * between the same kind of files, and does nothing else. Its CPU time is
 * what those requests cost with no work on the bytes between them.
 *
 *   replay RECORDING INPUT > OUTPUT
 *
 * RECORDING holds one request a line, as scripts/bench.sh writes it from
 * strace's log of tarnex on INPUT: "r SIZE" reads INPUT, "w SIZE" writes
 * standard output, "s i OFFSET WHENCE" and "s o OFFSET WHENCE" seek INPUT
 * or standard output. The bytes written are whatever the last reads left
 * in the buffer: the cost of a write does not depend on them.
 *
 * The recording is read whole before the first request, and each line is
 * taken apart by hand as it is replayed, so that the replay's own work is
 * a few instructions a request. */
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

/* Every recorded request fits: tarnex reads 4096 bytes at most, and its
 * largest write is an output block of 4096 bytes with its line ends and
 * designations added. */
static unsigned char buffer[1 << 16];
static char recording[1 << 24];

static const char *number(const char *p, long long *value)
{
    int negative = *p == '-';
    long long n = 0;
    if (negative)
        p++;
    while (*p >= '0' && *p <= '9')
        n = n * 10 + (*p++ - '0');
    *value = negative ? -n : n;
    return p;
}

static int fail(const char *what)
{
    fprintf(stderr, "replay: %s\n", what);
    return 1;
}

static int replay(const char *p, const char *end, int input)
{
    while (p < end) {
        char op = *p;
        long long size, whence;
        int fd = input;
        p += 2;
        if (op == 's') {
            fd = *p == 'o' ? 1 : input;
            p = number(p + 2, &size);
            p = number(p + 1, &whence);
            if (lseek(fd, (off_t)size, (int)whence) < 0)
                return fail("a seek failed");
        } else {
            p = number(p, &size);
            if (size < 0 || size > (long long)sizeof buffer)
                return fail("a request is larger than the buffer");
            if (op == 'r' && read(input, buffer, (size_t)size) < 0)
                return fail("a read failed");
            if (op == 'w' && write(1, buffer, (size_t)size) != size)
                return fail("a write failed");
        }
        p++;
    }
    return 0;
}

int main(int argc, char **argv)
{
    int fd, input;
    size_t length = 0;
    ssize_t got;
    if (argc != 3)
        return fail("usage: replay RECORDING INPUT > OUTPUT");
    fd = open(argv[1], O_RDONLY);
    if (fd < 0)
        return fail("cannot open the recording");
    while ((got = read(fd, recording + length, sizeof recording - length)) > 0)
        length += (size_t)got;
    close(fd);
    if (got < 0 || length == sizeof recording)
        return fail("cannot read the recording, or it is too long");
    input = open(argv[2], O_RDONLY);
    if (input < 0)
        return fail("cannot open the input");
    return replay(recording, recording + length, input);
}
