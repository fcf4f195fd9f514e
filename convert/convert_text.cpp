#include "convert/convert_text.h"

#include "convert/convert_bulk.h"
#include "convert/convert_stream.h"

namespace {

// The converter runs over cursors, so that both positions stay in registers
// for the whole conversion. That needs the converter inlined here, where the
// cursors are locals; a cursor type of this file's own makes each instance
// of the converter this file's alone, and the compiler inlines a function
// with a single caller whatever its size (a shared instance it would call).
struct unit_cursor : text_cursor {};
struct bulk_cursor : text_cursor {};

}  // namespace

void convert_stream_units(text_stream *in, text_stream *out)
{
    unit_cursor reader = {open_cursor(in)};
    unit_cursor writer = {open_cursor(out)};
    convert_stream(&reader, &writer);
    close_cursor(&reader);
    close_cursor(&writer);
}

// A console takes each unit with a write of its own and may end a read at
// any byte: only the unit path states that plainly, and the speed of a
// console is a person's. Buffered streams also translate line ends in wide
// blocks.
void convert_stream(text_stream *in, text_stream *out)
{
    if (in->kind == SYS_CHAR || out->kind == SYS_CHAR) {
        convert_stream_units(in, out);
        return;
    }
    in->wide = out->wide = 1;
    bulk_cursor reader = {open_cursor(in)};
    bulk_cursor writer = {open_cursor(out)};
    convert_stream_bulk(&reader, &writer);
    close_cursor(&reader);
    close_cursor(&writer);
}
