// Splits a Windows command line into arguments, the way the C runtime's
// startup code does, but without asking the system anything. The line is
// in UTF-16 code units: char16_t where the tests run it on any system,
// wchar_t on Windows. A surrogate is never a blank, a quote or a
// backslash, so every character, inside the Basic Multilingual Plane or
// not, is copied whole without a test of its own.
#pragma once

#include <cstddef>

// Room split_command_line needs for a line of `length` code units: code
// units of text, and argument slots (the final null pointer included).
inline std::size_t command_line_text_size(std::size_t length) { return length + 1; }
inline std::size_t command_line_slots(std::size_t length) { return length / 2 + 2; }

// Fills args with pointers into text, one per argument, the program's name
// first, then a null pointer. Returns the count, the name included.
template <class C>
int split_command_line(const C *line, C *text, C **args);
