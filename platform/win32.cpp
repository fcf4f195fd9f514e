// Win32 backend. The kind of a handle comes from GetFileType; a standard
// handle that is missing or of a type the system cannot tell is no handle.
// Everything goes through ReadFile and WriteFile on the handles themselves:
// the C runtime's streams, with a text mode of their own, are never used.
#include <cstdlib>
#include <cwchar>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "platform/command_line.h"
#include "platform/platform.h"
#include "platform/wtf8.h"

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

// The runtime's argv is not used: whether it expands wildcards varies from
// runtime to runtime, and it holds the arguments in the system's ANSI code
// page, where every character outside that page has become "?". The line
// is taken in UTF-16 instead, and each argument handed on in WTF-8, which
// sys_open_read turns back into the same UTF-16: any name that Windows can
// hold opens, whatever the code page.
int sys_arguments(int argc, char **argv, char ***out)
{
    const wchar_t *line = GetCommandLineW();
    std::size_t length = std::wcslen(line);
    std::size_t units = command_line_text_size(length);
    std::size_t slots = command_line_slots(length);
    wchar_t *wide_text = (wchar_t *)std::malloc(units * sizeof(wchar_t));
    wchar_t **wide_args = (wchar_t **)std::malloc(slots * sizeof(wchar_t *));
    char *text = (char *)std::malloc(wtf8_room(units));
    char **args = (char **)std::malloc(slots * sizeof(char *));
    int count = argc;
    *out = argv;
    if (wide_text && wide_args && text && args) {
        count = split_command_line(line, wide_text, wide_args);
        for (int i = 0; i < count; i++) {
            args[i] = text;
            text = utf16_to_wtf8(wide_args[i], text) + 1;
        }
        args[count] = nullptr;
        *out = args;
    } else {
        // The runtime's argv, then: a name in ASCII still opens.
        std::free(text);
        std::free(args);
    }
    std::free(wide_text);
    std::free(wide_args);
    return count;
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
    wchar_t *wide = (wchar_t *)std::malloc((wtf8_utf16_size(name) + 1) * sizeof(wchar_t));
    if (!wide)
        return SYS_NONE;
    wtf8_to_utf16(name, wide);
    // Without FILE_FLAG_BACKUP_SEMANTICS a directory is refused already;
    // the check after opening keeps it so on systems that are lenient.
    HANDLE h = CreateFileW(wide, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    std::free(wide);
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
