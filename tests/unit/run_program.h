// Runs the program as a process would on the in-memory platform: standard
// streams set up from the fake world, the program on the arguments after its
// name, buffered output written out. Returns the exit status.
#pragma once

#include <string>
#include <vector>

#include "cli/program.h"
#include "textio/text_stream.h"

inline int run_program(std::vector<std::string> args)
{
    args.insert(args.begin(), "tarnex");
    std::vector<char *> argv;
    for (auto &a : args)
        argv.push_back(&a[0]);
    init_standard_streams();
    int status = tarnex::main((int)argv.size(), argv.data());
    flush_all_streams();
    return status;
}
