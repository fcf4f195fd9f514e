// Blanks (space, tab) separate arguments; double quotes group blanks and are
// removed. Before a quote, 2N backslashes give N and the quote groups, 2N+1
// give N and a literal quote; elsewhere a backslash is itself. A double-byte
// character is copied whole, so a trail byte of 0x5C or 0x22 is never taken
// for a backslash or a quote.
//
// The program's name is read by simpler rules, as the runtime does: quotes
// still group, but backslashes are always literal, so that a quoted path
// ending in a backslash does not swallow the rest of the line.
#include "platform/command_line.h"

static int is_blank(char c)
{
    return c == ' ' || c == '\t';
}

// Copies the character at *p (one or two bytes) to *out.
static void copy_char(const char **p, char **out, lead_byte_test is_lead)
{
    if (is_lead((unsigned char)**p) && (*p)[1] != '\0')
        *(*out)++ = *(*p)++;
    *(*out)++ = *(*p)++;
}

static const char *read_program_name(const char *p, lead_byte_test is_lead, char **out)
{
    int quoted = 0;
    while (*p != '\0' && (quoted || !is_blank(*p))) {
        if (*p == '"') {
            quoted = !quoted;
            p++;
        } else {
            copy_char(&p, out, is_lead);
        }
    }
    *(*out)++ = '\0';
    return p;
}

// A run of backslashes, and the quote after it if there is one. Sets
// *toggle when the quote groups rather than stands for itself.
static const char *read_escapes(const char *p, char **out, int *toggle)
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

static const char *read_argument(const char *p, lead_byte_test is_lead, char **out)
{
    int quoted = 0;
    while (*p != '\0' && (quoted || !is_blank(*p))) {
        if (*p == '\\' || *p == '"') {
            int toggle;
            p = read_escapes(p, out, &toggle);
            quoted ^= toggle;
        } else {
            copy_char(&p, out, is_lead);
        }
    }
    *(*out)++ = '\0';
    return p;
}

int split_command_line(const char *line, lead_byte_test is_lead, char *text, char **args)
{
    int count = 0;
    char *out = text;
    args[count++] = out;
    const char *p = read_program_name(line, is_lead, &out);
    for (;;) {
        while (is_blank(*p))
            p++;
        if (*p == '\0')
            break;
        args[count++] = out;
        p = read_argument(p, is_lead, &out);
    }
    args[count] = nullptr;
    return count;
}
