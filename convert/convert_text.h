// The converter over the program's own text streams.
#pragma once

#include "textio/text_stream.h"

// The program's converter: the bulk path when neither stream is a console,
// else the unit path.
void convert_stream(text_stream *in, text_stream *out);

// The unit path alone, whatever the streams: one unit at a time, the plain
// statement of the rules, against which the bulk path is checked.
void convert_stream_units(text_stream *in, text_stream *out);
