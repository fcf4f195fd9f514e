/* tarnex.h: Shift_JIS to 7-bit JIS (ISO-2022-JP) in process.

   libtarnex converts text as the tarnex program does, byte for byte, from
   memory to memory: a whole buffer at once (tarnex_convert_all), or a text
   that comes in pieces (tarnex_init, then tarnex_convert). It allocates
   nothing, keeps no state of its own between calls, and converts any bytes
   at all: there is no input that it refuses.

   The conversion
     - single bytes pass through; NUL becomes a space;
     - each double-byte character (a lead byte 0x81-0x9F or 0xE0-0xEA and
       the byte after it) becomes its two 7-bit JIS bytes, each run of them
       between ESC $ B and ESC ( B; a second byte outside 0x40-0x7E and
       0x80-0xFC is taken as 0x40, and consumed with its lead byte;
     - half-width katakana (0xA1-0xDF) become "?";
     - a lead byte that ends the text is dropped, and an open run of
       double-byte characters is closed with ESC ( B, so that the output
       always ends in ASCII;
     - as in a Windows text file, CR LF is read as LF, a 0x1A byte ends the
       text, and every LF is written as CR LF. Each of the three can be
       turned off (the flags below).
   Example: 41 82 A0 0D 0A gives 41 ESC $ B 24 22 ESC ( B 0D 0A.

   Any way of cutting a text into pieces, and any sizes of output room,
   give the same bytes as tarnex_convert_all gives for the whole text, which
   are the bytes that the program writes for the same input.

   Threads: every function may be called from any number of threads at
   once; a stream's state belongs to one thread at a time. The library
   picks the widest instruction set that the processor has (AVX-512, AVX2,
   SSE2 on x86-64) once, at its first call; TARNEX_SET=sse2, avx2 or avx512
   in the environment of the process (read at that first call) caps it.

   Link with -ltarnex (pkg-config tarnex; in CMake, find_package(tarnex) and
   the target tarnex::tarnex). */
#ifndef TARNEX_H
#define TARNEX_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The release of the library that this header belongs to, and of the
   program that came with it. The shared object's name (libtarnex.so.1,
   tarnex.dll) changes only when a program built against an earlier
   release could no longer run with this one. */
#define TARNEX_VERSION "0.3.0"
#define TARNEX_VERSION_NUMBER 0x000300 /* 0xMMmmpp */

/* The release of the library that is running, which may be newer than the
   header that a program was built with. */
const char *tarnex_version(void);

/* Flags: 0 converts as the program does. Each flag turns one text-mode
   convention off, for text that is not a Windows text file. */
#define TARNEX_KEEP_CR_LF    1u /* CR LF in the input stays CR LF (and is then
                                   written CR CR LF, unless TARNEX_KEEP_LF) */
#define TARNEX_KEEP_1A       2u /* 0x1A is a byte like any other, not the end */
#define TARNEX_KEEP_LF       4u /* LF is written as LF, not as CR LF */
#define TARNEX_BINARY        7u /* all three: no line-end translation, no end byte */

/* What tarnex_convert and tarnex_convert_all return. */
enum tarnex_status {
    /* The text has ended, by the call with `last` or by a 0x1A, and all of
       its output has been written. The stream takes no further call. */
    TARNEX_DONE = 0,
    /* All the input of the call was used (a byte or two of it may be held
       in the state, waiting for the byte after it): call again with the
       next piece, or with `last` set when there is none. */
    TARNEX_INPUT_EMPTY = 1,
    /* The output room was filled, or too small for the next bytes: write
       out what the call put there, and call again with the rest of the
       input (*in_len says how much was used) and new room. */
    TARNEX_OUTPUT_FULL = 2,

    /* Wrong use, answered without touching the state or the buffers: */
    TARNEX_ERROR_NULL = -1,    /* a null state or length pointer, or a null
                                  buffer with a length other than 0 */
    TARNEX_ERROR_STATE = -2,   /* a state that tarnex_init did not set up, or
                                  that has been written to since */
    TARNEX_ERROR_ENDED = -3,   /* a call after the one that returned TARNEX_DONE
                                  (tarnex_init starts the state anew) */
    TARNEX_ERROR_FLAGS = -4    /* flags other than those above */
};

/* The state of a stream, in the caller's memory: on the stack, in a struct
   of the caller's, anywhere, with no allocation. Its fields are private.

   Why a declared struct and not an opaque size: a caller can then declare
   the state, rather than ask the library for its size and allocate it at
   run time. The price is that its size and alignment are part of the
   library's interface (its ABI): a later release keeps them, and this
   struct holds room to spare for what a later release may need to keep. A
   release that needed more would change the shared object's name. */
typedef struct tarnex_stream {
    unsigned long long private_state[8];
} tarnex_stream;

/* Sets up *s for a new text, with the flags above. Returns 0, or
   TARNEX_ERROR_NULL or TARNEX_ERROR_FLAGS. Also starts anew a state that
   has been used, at any point. */
int tarnex_init(tarnex_stream *s, unsigned flags);

/* Converts the next piece of a text: reads up to *in_len bytes from in,
   writes up to *out_len bytes to out, and on return sets *in_len to the
   number of bytes used and *out_len to the number written. Never reads or
   writes outside those bytes. `last` (not 0) says that in holds the rest
   of the text: the call then ends it, as the program does at the end of its
   input. in and out must not overlap.

   Returns TARNEX_INPUT_EMPTY, TARNEX_OUTPUT_FULL or TARNEX_DONE (above);
   on wrong use, an error code, with *in_len and *out_len set to 0 (where
   they are not null). A 0x1A byte (unless TARNEX_KEEP_1A) ends the text:
   the call returns TARNEX_DONE, or TARNEX_OUTPUT_FULL until the rest of
   the output is out, and the input used stops right before it, so that
   in + *in_len points at the 0x1A.

   Any room works, down to one byte a call: bytes that do not fit wait in
   the state for the next call. */
int tarnex_convert(tarnex_stream *s, const void *in, size_t *in_len, void *out, size_t *out_len,
                   int last);

/* Converts a whole text: tarnex_init and one tarnex_convert with `last`.
   Returns TARNEX_DONE, or TARNEX_OUTPUT_FULL where the room was too small
   (out then holds the start of the output); an error code on wrong use.
   Room of tarnex_max_output(*in_len, flags) bytes always suffices. */
int tarnex_convert_all(unsigned flags, const void *in, size_t *in_len, void *out, size_t *out_len);

/* The most output that any text of in_len bytes can give with these
   flags, so that one buffer of that size always holds the output of
   tarnex_convert_all. With n = in_len: 10 (n / 3) bytes, plus 0, 2 or 8
   for n % 3 = 0, 1 or 2 (the worst text is a double-byte character and an
   LF, over and over: 82 A0 0A gives ESC $ B 24 22 ESC ( B 0D 0A); with
   TARNEX_KEEP_LF, 9 (n / 3) plus 0, 1 or 8. SIZE_MAX where that would not
   fit in a size_t. */
size_t tarnex_max_output(size_t in_len, unsigned flags);

#ifdef __cplusplus
}
#endif

#endif /* TARNEX_H */
