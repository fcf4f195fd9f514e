// POSIX backend. The kind of a descriptor comes from fstat: a terminal is a
// console; a FIFO, a socket or any other character device (/dev/null,
// /dev/zero, a printer) is a pipe, buffered and read without stepping back;
// anything else is read as a disk file.
//
// Requests are made whole whatever the descriptor's mode: an interrupted
// one is made again, and one that a non-blocking descriptor refuses waits
// in poll until the descriptor is ready.
#include <cerrno>
#include <csignal>
#include <cstdlib>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/platform.h"

// Files past 2 GiB on 32-bit systems: open and fstat refuse them with
// narrow offsets (the build defines _FILE_OFFSET_BITS=64).
static_assert(sizeof(off_t) >= 8, "64-bit file offsets");

void sys_init()
{
    // A reader that goes away must fail our write, not kill the process.
    std::signal(SIGPIPE, SIG_IGN);
}

int sys_arguments(int argc, char **argv, char ***out)
{
    *out = argv;
    return argc;
}

static sys_kind kind_of(int fd, const struct stat &st)
{
    if (S_ISCHR(st.st_mode))
        return isatty(fd) ? SYS_CHAR : SYS_PIPE;
    if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))
        return SYS_PIPE;
    return SYS_DISK;
}

// Only a descriptor that is not open is a missing handle. Any other failure
// (an I/O error, a size that struct stat cannot hold) leaves an input whose
// bytes we cannot vouch for: reading it as empty would report success.
sys_kind sys_std_handle(int which, sys_handle *out)
{
    struct stat st;
    *out = which;
    if (fstat(which, &st) == 0)
        return kind_of(which, st);
    return errno == EBADF ? SYS_NONE : SYS_UNUSABLE;
}

sys_kind sys_open_read(const char *name, sys_handle *out)
{
    int fd;
    do
        fd = open(name, O_RDONLY | O_NOCTTY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return SYS_NONE;
    struct stat st;
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        close(fd);
        return SYS_NONE;
    }
    *out = fd;
    return kind_of(fd, st);
}

// Whether a request that failed with errno may be made again: it was
// interrupted, or the descriptor was not ready and now is.
static int may_retry(int fd, short events)
{
    if (errno == EINTR)
        return 1;
    if (errno != EAGAIN && errno != EWOULDBLOCK)
        return 0;
    struct pollfd p = {fd, events, 0};
    while (poll(&p, 1, -1) < 0)
        if (errno != EINTR)
            return 0;
    return 1;
}

long sys_read(sys_handle h, void *buf, std::size_t n)
{
    ssize_t r;
    do
        r = read((int)h, buf, n);
    while (r < 0 && may_retry((int)h, POLLIN));
    return r < 0 ? (long)SYS_FAILED : (long)r;
}

long sys_write(sys_handle h, const void *buf, std::size_t n)
{
    ssize_t r;
    do
        r = write((int)h, buf, n);
    while (r < 0 && may_retry((int)h, POLLOUT));
    if (r < 0)
        return errno == EPIPE || errno == ECONNRESET ? (long)SYS_BROKEN_PIPE : (long)SYS_FAILED;
    return (long)r;
}

int sys_step_back(sys_handle h)
{
    return lseek((int)h, -1, SEEK_CUR) < 0 ? -1 : 0;
}

void sys_close(sys_handle h)
{
    close((int)h);
}

#ifdef TARNEX_COVERAGE
extern "C" void __gcov_dump();
#endif

void sys_exit(int status)
{
#ifdef TARNEX_COVERAGE
    // _Exit runs no exit handlers, the one that writes a coverage build's
    // counts among them.
    __gcov_dump();
#endif
    std::_Exit(status);
}
