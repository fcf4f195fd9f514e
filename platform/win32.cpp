// Win32 backend. The kind of a handle comes from GetFileType; a standard
// handle that is missing or of a type the system cannot tell is no handle.
// Everything goes through ReadFile and WriteFile on the handles themselves:
// the C runtime's streams, with a text mode of their own, are never used.
#include <cstdlib>
#include <cstring>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "platform/command_line.h"
#include "platform/platform.h"

static HANDLE to_handle(sys_handle h)
{
    return (HANDLE)h;
}

void sys_init()
{
    // A name on a drive with no medium must fail to open, not stop the
    // program behind a dialog box.
    SetErrorMode(SEM_FAILCRITICALERRORS);
}

static int system_lead_byte(unsigned char c)
{
    return IsDBCSLeadByte(c) ? 1 : 0;
}

// The runtime's argv is not used: whether it expands wildcards and how it
// treats double-byte names varies from runtime to runtime.
int sys_arguments(int argc, char **argv, char ***out)
{
    const char *line = GetCommandLineA();
    std::size_t length = std::strlen(line);
    char *text = (char *)std::malloc(command_line_text_size(length));
    char **args = (char **)std::malloc(command_line_slots(length) * sizeof(char *));
    if (!text || !args) {
        std::free(text);
        std::free(args);
        *out = argv;
        return argc;
    }
    *out = args;
    return split_command_line(line, system_lead_byte, text, args);
}

static sys_kind kind_of(HANDLE h)
{
    switch (GetFileType(h)) {
    case FILE_TYPE_UNKNOWN:
        return SYS_NONE;
    case FILE_TYPE_CHAR:
        return SYS_CHAR;
    case FILE_TYPE_PIPE:
        return SYS_PIPE;
    default:
        return SYS_DISK;
    }
}

sys_kind sys_std_handle(int which, sys_handle *out)
{
    HANDLE h = GetStdHandle(STD_INPUT_HANDLE - (DWORD)which);
    *out = (sys_handle)h;
    if (h == INVALID_HANDLE_VALUE || h == NULL)
        return SYS_NONE;
    return kind_of(h);
}

static int is_directory(HANDLE h)
{
    BY_HANDLE_FILE_INFORMATION info;
    return GetFileInformationByHandle(h, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

sys_kind sys_open_read(const char *name, sys_handle *out)
{
    // Without FILE_FLAG_BACKUP_SEMANTICS a directory is refused already;
    // the check after opening keeps it so on systems that are lenient.
    HANDLE h = CreateFileA(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return SYS_NONE;
    sys_kind kind = kind_of(h);
    if (kind == SYS_NONE || (kind == SYS_DISK && is_directory(h))) {
        CloseHandle(h);
        return SYS_NONE;
    }
    *out = (sys_handle)h;
    return kind;
}

// ReadFile and WriteFile take a DWORD count; the streams never ask for more
// than a few kilobytes, but a larger request must not wrap.
static DWORD request_size(std::size_t n)
{
    return n > 0x40000000 ? (DWORD)0x40000000 : (DWORD)n;
}

long sys_read(sys_handle h, void *buf, std::size_t n)
{
    DWORD got = 0;
    if (ReadFile(to_handle(h), buf, request_size(n), &got, NULL))
        return (long)got;
    // The writer of a pipe has closed it: that is the end, not a failure.
    return GetLastError() == ERROR_BROKEN_PIPE ? 0 : (long)SYS_FAILED;
}

long sys_write(sys_handle h, const void *buf, std::size_t n)
{
    DWORD put = 0;
    if (WriteFile(to_handle(h), buf, request_size(n), &put, NULL))
        return (long)put;
    DWORD error = GetLastError();
    // A pipe whose reader has gone fails with one of these, depending on
    // the kind of pipe and on the system (wine reports a Unix pipe as not
    // connected); none of them is a fault of the output.
    if (error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED)
        return SYS_BROKEN_PIPE;
    return SYS_FAILED;
}

int sys_step_back(sys_handle h)
{
    // With the high half of the distance given, the move is 64 bits wide and
    // works past 4 GiB; a result of all ones is then a failure only when the
    // last error says so.
    LONG high = -1;
    SetLastError(NO_ERROR);
    DWORD low = SetFilePointer(to_handle(h), -1, &high, FILE_CURRENT);
    return low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR ? -1 : 0;
}

void sys_close(sys_handle h)
{
    CloseHandle(to_handle(h));
}

void sys_exit(int status)
{
    ExitProcess((UINT)status);
}
