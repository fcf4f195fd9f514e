#pragma once

namespace tarnex {

// The program proper, between setting up the standard streams and writing
// them out: chooses the input, converts it, and returns the exit status.
int main(int argc, char **argv);

}
