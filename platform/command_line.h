// Splits a Windows command line into arguments, the way the C runtime's
// startup code does, but without asking the system anything: the caller
// says which bytes begin a double-byte character.
#pragma once

#include <cstddef>

// 1 when c is the first byte of a double-byte character, else 0.
typedef int (*lead_byte_test)(unsigned char c);

// Room split_command_line needs for a line of `length` bytes: bytes of text,
// and argument slots (the final null pointer included).
inline std::size_t command_line_text_size(std::size_t length) { return length + 1; }
inline std::size_t command_line_slots(std::size_t length) { return length / 2 + 2; }

// Fills args with pointers into text, one per argument, the program's name
// first, then a null pointer. Returns the count, the name included.
int split_command_line(const char *line, lead_byte_test is_lead, char *text, char **args);
