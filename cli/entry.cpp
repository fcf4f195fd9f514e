// The process's entry point: standard streams up before the program runs,
// buffered output written out after it returns.
#include "cli/program.h"
#include "platform/platform.h"
#include "textio/text_stream.h"

int main(int argc, char **argv)
{
    init_standard_streams();
    char **args = argv;
    int count = sys_arguments(argc, argv, &args);
    int status = tarnex::main(count, args);
    flush_all_streams();
    sys_exit(status);
}
