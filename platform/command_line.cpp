// Blanks (space, tab) separate arguments; double quotes group blanks and are
// removed. Before a quote, 2N backslashes give N and the quote groups, 2N+1
// give N and a literal quote; elsewhere a backslash is itself.
//
// The program's name is read by simpler rules, as the runtime does: quotes
// still group, but backslashes are always literal, so that a quoted path
// ending in a backslash does not swallow the rest of the line.
#include "platform/command_line.h"

template <class C>
static int is_blank(C c)
{
    return c == ' ' || c == '\t';
}

template <class C>
static const C *read_program_name(const C *p, C **out)
{
    int quoted = 0;
    while (*p != 0 && (quoted || !is_blank(*p))) {
        if (*p == '"')
            quoted = !quoted;
        else
            *(*out)++ = *p;
        p++;
    }
    *(*out)++ = 0;
    return p;
}

// A run of backslashes, and the quote after it if there is one. Sets
// *toggle when the quote groups rather than stands for itself.
template <class C>
static const C *read_escapes(const C *p, C **out, int *toggle)
{
    std::size_t count = 0;
    while (*p == '\\') {
        count++;
        p++;
    }
    *toggle = 0;
    if (*p == '"') {
        *toggle = count % 2 == 0;
        count /= 2;
    }
    for (std::size_t i = 0; i < count; i++)
        *(*out)++ = '\\';
    if (*p == '"') {
        if (!*toggle)
            *(*out)++ = '"';
        p++;
    }
    return p;
}

template <class C>
static const C *read_argument(const C *p, C **out)
{
    int quoted = 0;
    while (*p != 0 && (quoted || !is_blank(*p))) {
        if (*p == '\\' || *p == '"') {
            int toggle;
            p = read_escapes(p, out, &toggle);
            quoted ^= toggle;
        } else {
            *(*out)++ = *p++;
        }
    }
    *(*out)++ = 0;
    return p;
}

template <class C>
int split_command_line(const C *line, C *text, C **args)
{
    int count = 0;
    C *out = text;
    args[count++] = out;
    const C *p = read_program_name(line, &out);
    for (;;) {
        while (is_blank(*p))
            p++;
        if (*p == 0)
            break;
        args[count++] = out;
        p = read_argument(p, &out);
    }
    args[count] = nullptr;
    return count;
}

// The tests' code units everywhere; Windows's own where wchar_t is one.
template int split_command_line(const char16_t *, char16_t *, char16_t **);
#ifdef _WIN32
template int split_command_line(const wchar_t *, wchar_t *, wchar_t **);
#endif
