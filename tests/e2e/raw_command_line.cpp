// Starts a program with exactly the command line it is given, for the
// end-to-end tests of tarnex.exe's command line under wine. Wine makes a
// program's command line out of its Unix arguments, quoting them in its
// own way, so quotes and backslashes cannot be put where a test wants them
// through it; nor through cmd /c, which reads quotes by rules of its own.
// The line comes as the one argument, in hex, four digits for each UTF-16
// code unit: that passes through wine unchanged in any locale, and may hold
// any unit, a lone surrogate included. The program named first in the line
// gets this process's standard handles, and its exit status is this
// process's; 127 when it cannot be started.
//
// With the argument "code-page" it writes the system's ANSI code page
// instead, so that a test can tell which one its locale has given.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>

static int hex_digit(wchar_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The units that hex stands for, null-terminated; null when it is not four
// hex digits a unit.
static wchar_t *from_hex(const wchar_t *hex)
{
    std::size_t length = std::wcslen(hex);
    wchar_t *line = (wchar_t *)std::calloc(length / 4 + 1, sizeof(wchar_t));
    if (!line || length % 4 != 0)
        return nullptr;
    for (std::size_t i = 0; i < length; i++) {
        int digit = hex_digit(hex[i]);
        if (digit < 0)
            return nullptr;
        line[i / 4] = (wchar_t)(line[i / 4] << 4 | digit);
    }
    return line;
}

static HANDLE inherited(DWORD which)
{
    HANDLE h = GetStdHandle(which);
    if (h != NULL && h != INVALID_HANDLE_VALUE)
        SetHandleInformation(h, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    return h;
}

int wmain(int argc, wchar_t **argv)
{
    if (argc != 2) {
        std::fputs("usage: raw_command_line HEX | code-page\n", stderr);
        return 126;
    }
    if (std::wcscmp(argv[1], L"code-page") == 0) {
        std::printf("%u\n", GetACP());
        return 0;
    }
    wchar_t *line = from_hex(argv[1]);
    if (!line) {
        std::fputs("raw_command_line: not four hex digits a unit\n", stderr);
        return 126;
    }
    STARTUPINFOW start = {};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = inherited(STD_INPUT_HANDLE);
    start.hStdOutput = inherited(STD_OUTPUT_HANDLE);
    start.hStdError = inherited(STD_ERROR_HANDLE);
    PROCESS_INFORMATION child;
    if (!CreateProcessW(NULL, line, NULL, NULL, TRUE, 0, NULL, NULL, &start, &child)) {
        std::fprintf(stderr, "raw_command_line: CreateProcessW failed: %lu\n", GetLastError());
        return 127;
    }
    DWORD status = 127;
    WaitForSingleObject(child.hProcess, INFINITE);
    GetExitCodeProcess(child.hProcess, &status);
    return (int)status;
}
