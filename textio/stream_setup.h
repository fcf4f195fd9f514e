#pragma once

#include "textio/text_stream.h"

// A fresh stream on handle h: no buffer yet, nothing held, nothing failed.
inline void setup_stream(text_stream *s, sys_handle h, sys_kind kind)
{
    s->handle = h;
    s->kind = kind;
    s->buf = nullptr;
    s->pos = nullptr;
    s->end = nullptr;
    s->held_byte = -1;
    s->source_ended = 0;
    s->write_ended = 0;
    s->read_failed = 0;
    s->write_failed = 0;
    s->wide = 0;
}
