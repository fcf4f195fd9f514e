// The converter over the program's own text streams.
#pragma once

#include "textio/text_stream.h"

void convert_stream(text_stream *in, text_stream *out);
