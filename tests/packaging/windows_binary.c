/* The README's C example (compiled with -Dmain=example_main) as a Windows
   program: standard input and output in binary mode, as the README says,
   since the C library's text mode would turn CR LF and 0x1A itself. */
#include <fcntl.h>
#include <io.h>
#include <stdio.h>

int example_main(int argc, char **argv);

int main(int argc, char **argv)
{
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    return example_main(argc, argv);
}
