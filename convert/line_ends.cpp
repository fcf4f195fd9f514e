#include "convert/line_ends.h"

#include <cstring>

#include "convert/line_ends_choice.h"

enum { CR = 0x0D, LF = 0x0A };

// Each stretch up to the next CR is found by memchr and moved in one piece;
// where the wide blocks start, nothing moves before the first CR, which
// memchr finds faster.
std::size_t join_line_ends(const unsigned char *src, std::size_t n, unsigned char *dst,
                           std::size_t *used, bool wide)
{
    std::size_t i = 0, j = 0;
    if (wide) {
        const void *cr = std::memchr(src, CR, n);
        i = cr ? (std::size_t)((const unsigned char *)cr - src) : n;
        if (dst != src)
            std::memcpy(dst, src, i);
        j = i;
        join_line_ends_in_blocks(src, n, &i, dst, &j);
    }
    while (i < n) {
        const void *cr = std::memchr(src + i, CR, n - i);
        std::size_t k = cr ? (std::size_t)((const unsigned char *)cr - src) : n;
        std::memmove(dst + j, src + i, k - i);
        j += k - i;
        if (!cr)
            break;
        if (k + 1 == n) {
            *used = k;
            return j;
        }
        int pair = src[k + 1] == LF;
        dst[j++] = pair ? LF : CR;
        i = k + 1 + pair;
    }
    *used = n;
    return j;
}

// Each line is found by one scan and copied in one piece; where the wide
// blocks start, from the first LF.
std::size_t expand_line_ends(const unsigned char *p, std::size_t n, const unsigned char *lf,
                             unsigned char *out, bool wide)
{
    std::size_t i = 0, j = 0;
    if (wide) {
        i = j = (std::size_t)(lf - p);
        std::memcpy(out, p, i);
        expand_line_ends_in_blocks(p, n, &i, out, &j);
        lf = (const unsigned char *)std::memchr(p + i, LF, n - i);
        p += i;
        n -= i;
    }
    for (;;) {
        std::size_t run = lf ? (std::size_t)(lf - p) : n;
        std::memcpy(out + j, p, run);
        j += run;
        if (!lf)
            return j;
        out[j++] = CR;
        out[j++] = LF;
        p += run + 1;
        n -= run + 1;
        lf = (const unsigned char *)std::memchr(p, LF, n);
    }
}
