// Exit status: 0 when everything was converted and written (a reader that
// went away early included), 1 when the input could not be opened or read or
// the output could not be written, 2 when there was no argument.
#include <cstdlib>
#include <cstring>

#include "cli/program.h"
#include "convert/convert_text.h"
#include "cpu/wide_choice.h"
#include "textio/text_stream.h"

static const char usage_text[] =
    "Usage: tarnex.exe [input_file]\n"
    "tarnex: Shift_JIS to 7-bit JIS, written by the tarnex developers\n";

static void message(const char *text)
{
    text_write(&text_stderr, (const unsigned char *)text, std::strlen(text));
}

// The output is written out first: a write that fails at the very end must
// be known before the status is, and a message follows the text it is about.
static int report_failures(int read_failed)
{
    flush_text_output(&text_stdout);
    int status = 0;
    if (read_failed) {
        message("Error: Cannot Read Input\n");
        status = 1;
    }
    if (text_stdout.write_failed) {
        message("Error: Cannot Write Output\n");
        status = 1;
    }
    return status;
}

namespace tarnex {

int main(int argc, char **argv)
{
    static text_stream file;

    // A cap on the instruction set, for checking and timing each one.
    wide_set_cap(std::getenv("TARNEX_SET"));

    if (argc < 2) {
        message(usage_text);
        return 2;
    }
    text_stream *in = &text_stdin;
    if (std::strcmp(argv[1], "-") != 0) {
        if (open_text_input(&file, argv[1]) < 0) {
            message("Error: Cannot Open File\n");
            return 1;
        }
        in = &file;
    }
    convert_stream(in, &text_stdout);
    int read_failed = in->read_failed;
    if (in == &file)
        close_text_input(&file);
    return report_failures(read_failed);
}

}  // namespace tarnex
