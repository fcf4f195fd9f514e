// The operating-system services the program needs, and nothing more.
// Each backend (POSIX, Win32, and the in-memory one the unit tests use)
// provides exactly these functions; nothing outside platform/ calls the
// system directly.
#pragma once

#include <cstddef>
#include <cstdint>

typedef std::intptr_t sys_handle;

// What kind of thing a handle is; it decides buffering and how the end of a
// line or of the input is read.
enum sys_kind {
    SYS_NONE = 0,  // no handle, or one whose type cannot be told
    SYS_CHAR = 1,  // a console: a terminal on POSIX; any character device on Win32
    SYS_PIPE = 2,  // anonymous or named pipe, socket; on POSIX other character devices
    SYS_DISK = 3,  // anything else: a regular file, a block device
    SYS_UNUSABLE = 4,  // a standard handle that is there but cannot be looked at:
                       // every request on it fails
};

// Results below zero from sys_read and sys_write.
enum {
    SYS_FAILED = -1,       // an I/O error, a bad handle
    SYS_BROKEN_PIPE = -2,  // sys_write only: the reader has gone (a closed pipe, a reset socket)
};

// Called once, first thing, before any other service.
void sys_init();

// The process's arguments after its own name, in order, each whole, as
// bytes that sys_open_read takes for the very same name: on POSIX the
// bytes themselves, on Win32 the UTF-16 of the command line in WTF-8.
// Returns the count including the program's name, as main's argc does.
int sys_arguments(int argc, char **argv, char ***out);

// which: 0 standard input, 1 standard output, 2 standard error.
// Returns the handle's kind; SYS_NONE when the process has no such handle,
// SYS_UNUSABLE when it has one that the system cannot tell the type of.
sys_kind sys_std_handle(int which, sys_handle *out);

// Opens an existing file for reading only, sharing it with other readers and
// writers. Returns its kind, or SYS_NONE (nothing left open) when the name
// cannot be opened, names a directory, or its type cannot be told.
sys_kind sys_open_read(const char *name, sys_handle *out);

// One request: bytes placed (> 0), 0 at the end of the input (a pipe whose
// writer has closed included), or SYS_FAILED. Made again when interrupted,
// and waited for when a non-blocking handle is not ready.
long sys_read(sys_handle h, void *buf, std::size_t n);

// One request: bytes taken (>= 0, possibly fewer than n), SYS_BROKEN_PIPE or
// SYS_FAILED. Made again when interrupted, and waited for when a
// non-blocking handle is not ready.
long sys_write(sys_handle h, const void *buf, std::size_t n);

// Moves a disk file's position back by one byte. 0 on success, -1 on failure.
int sys_step_back(sys_handle h);

void sys_close(sys_handle h);

[[noreturn]] void sys_exit(int status);
