#include "convert/convert_text.h"

#include "convert/convert_stream.h"

void convert_stream(text_stream *in, text_stream *out)
{
    convert_stream<text_stream, text_stream>(in, out);
}
