#include "textio/stream_setup.h"
#include "textio/text_stream.h"

int open_text_input(text_stream *s, const char *name)
{
    sys_handle h = 0;
    sys_kind kind = sys_open_read(name, &h);
    if (kind == SYS_NONE)
        return -1;
    setup_stream(s, h, kind);
    return 0;
}

void close_text_input(text_stream *s)
{
    sys_close(s->handle);
    setup_stream(s, 0, SYS_NONE);
}
