#include "convert/convert_text.h"

#include "convert/convert_stream.h"

namespace {

// The converter runs over cursors, so that both positions stay in registers
// for the whole conversion. That needs the converter inlined here, where the
// cursors are locals; a cursor type of this file's own makes this instance
// of the converter this file's alone, and the compiler inlines a function
// with a single caller whatever its size (a shared instance it would call).
struct program_cursor : text_cursor {};

}  // namespace

void convert_stream(text_stream *in, text_stream *out)
{
    program_cursor reader = {open_cursor(in)};
    program_cursor writer = {open_cursor(out)};
    convert_stream(&reader, &writer);
    close_cursor(&reader);
    close_cursor(&writer);
}
