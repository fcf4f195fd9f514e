// WTF-8: UTF-8 that also carries a lone surrogate, as the three bytes its
// code point would take. Any sequence of UTF-16 code units, well formed or
// not, has a WTF-8 form that gives back exactly those units, so a Windows
// file name (which may hold a lone surrogate) passes above platform/ as a
// char * and reaches the system unchanged. The system's own conversions
// (WideCharToMultiByte) would put U+FFFD in place of a lone surrogate.
//
// The code units are char16_t where the tests run on any system, wchar_t
// on Windows. Every text is null-terminated.
#pragma once

#include <cstddef>

// Room for the WTF-8 form of `units` code units, their nulls included:
// three bytes a unit at the most (a pair of surrogates, two units, takes
// four; a null, one).
inline std::size_t wtf8_room(std::size_t units) { return 3 * units; }

// Writes the WTF-8 form of units and a null to out; returns the position
// of that null.
template <class C>
char *utf16_to_wtf8(const C *units, char *out);

// Code units of the UTF-16 form of text, the null excluded.
std::size_t wtf8_utf16_size(const char *text);

// Writes the UTF-16 form of text and a null to out; returns the position of
// that null. A byte that begins no well-formed sequence (a stray
// continuation byte, a sequence cut short, an overlong form, a value past
// U+10FFFF) stands for U+FFFD on its own.
template <class C>
C *wtf8_to_utf16(const char *text, C *out);
