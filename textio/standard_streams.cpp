#include "textio/stream_setup.h"
#include "textio/text_stream.h"

text_stream text_stdin;
text_stream text_stdout;
text_stream text_stderr;

void init_standard_streams()
{
    text_stream *streams[3] = {&text_stdin, &text_stdout, &text_stderr};
    sys_init();
    for (int i = 0; i < 3; i++) {
        sys_handle h = 0;
        sys_kind kind = sys_std_handle(i, &h);
        setup_stream(streams[i], h, kind);
    }
    text_stdin.buf = text_stdin.storage;
}

// Standard output first, so that a message on standard error follows the
// text it is about when both go to the same place.
void flush_all_streams()
{
    flush_text_output(&text_stdout);
    flush_text_output(&text_stderr);
}
