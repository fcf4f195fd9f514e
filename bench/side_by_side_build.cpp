// The entry point of one build's converter for bench/side_by_side.cpp,
// compiled against that build's own headers (any revision from the first
// has them) and linked with its core into a shared object. The platform's
// functions come from side_by_side: one input file, one output.
#include "convert/convert_text.h"
#include "textio/text_stream.h"

extern "C" void side_by_side_convert()
{
    static int started;
    static text_stream input;
    if (!started) {
        init_standard_streams();
        started = 1;
    }
    input = text_stream{};
    open_text_input(&input, "piece");
    convert_stream(&input, &text_stdout);
    flush_text_output(&text_stdout);
    close_text_input(&input);
}
