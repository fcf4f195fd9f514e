// Text-mode writing of arbitrary bytes in arbitrary calls, to a system that
// takes each request in arbitrary parts: every byte must arrive, each LF as
// CR LF, and a file or pipe must get nothing before its buffer is full.
//
// The input is a control byte, a count of scripted write results and that
// many bytes, then the calls: a size byte and up to that many bytes after it.
//   control bits 0-1  0 disk file, 1 pipe, 2 or 3 console
//   result byte r     the next system write takes at most r + 1 bytes
//   size byte s       s bytes below 0xF0, else 4096 + s - 0xF8 (4088-4103);
//                     no call for 0, as the program never writes nothing
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fake_platform.h"
#include "reference_convert.h"
#include "textio/text_stream.h"

namespace {

[[noreturn]] void fail(const char *why)
{
    std::fprintf(stderr, "write_stream_fuzz: %s\n", why);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    reset_fake_world();
    fake_file out;
    out.kind = (data[0] & 3) == 0 ? SYS_DISK : (data[0] & 3) == 1 ? SYS_PIPE : SYS_CHAR;
    std::size_t i = 2;
    for (std::size_t k = 0; k < data[1] && i < size; k++)
        out.write_results.push_back((long)data[i++] + 1);
    fake.std_files[1] = &out;
    init_standard_streams();

    std::string given, expected;
    while (i < size) {
        std::size_t n = data[i] < 0xF0 ? data[i] : 4096 + data[i] - 0xF8;
        i++;
        n = n < size - i ? n : size - i;
        std::string call(reinterpret_cast<const char *>(data + i), n);
        i += n;
        if (n == 0)
            continue;
        if (text_write(&text_stdout, reinterpret_cast<const unsigned char *>(call.data()), n) != 0)
            fail("a write reported failure to a system that never fails");
        given += call;
        expected += reference_write(call);
        if (out.kind != SYS_CHAR && given.size() <= TEXT_BUFSIZ && !out.writes.empty())
            fail("a file or pipe written to before its buffer was full");
        if (out.kind == SYS_CHAR && out.out.size() != expected.size())
            fail("a console did not get the call at once");
    }
    flush_all_streams();
    if (out.out != expected)
        fail("the bytes that arrived differ from the bytes written");
    if (text_stdout.write_failed)
        fail("a write failed that never fails");
    return 0;
}
