// Standard input to standard output in one tarnex_convert_all, from C++:
// the header's extern "C" and the CMake package's tarnex::tarnex.
#include <tarnex.h>

#include <iostream>
#include <iterator>
#include <vector>

int main()
{
    std::vector<char> in((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
    std::vector<char> out(tarnex_max_output(in.size(), 0));
    std::size_t in_len = in.size(), out_len = out.size();
    int status = tarnex_convert_all(0, in.data(), &in_len, out.data(), &out_len);
    std::cout.write(out.data(), static_cast<std::streamsize>(out_len));
    return status == TARNEX_DONE && std::cout.flush() ? 0 : 1;
}
