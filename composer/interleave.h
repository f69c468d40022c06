// Pieces of the interleave shared by the windowed composition (compose.cpp)
// and the console composer's streamed one (interleave.cpp): the sample
// positions of the resample and the channels of a row group's pixels.
#ifndef ZUL_INTERLEAVE_H
#define ZUL_INTERLEAVE_H

#include <cmath>

// The resample positions are double-precision products; keep them (and the
// rest of the file that includes this) out of the x87 unit, whose wider
// registers would round differently.
#if defined(__GNUC__) && defined(__i386__) && !defined(__SSE2_MATH__)
#pragma GCC target("sse2", "fpmath=sse")
#endif

// The samples buffer of a row group starts this many zero words early: they
// stand for sub-pixel columns -2 and -1.
enum { SAMPLES_OFFSET = 4 };

// Source column of work column x; -1 when it is not a valid int column.
inline int SourceColumnOf(int x, double horizontalRatio)
{
    double sx = std::trunc(x * horizontalRatio);
    if (!(sx >= 0.0 && sx < 2147483647.0)) return -1;
    return (int)sx;
}

inline int SourceRowOf(int y, double verticalRatio)
{
    double sy = std::trunc(y * verticalRatio);
    if (!(sy >= 0.0 && sy < 2147483647.0)) return -1;
    return (int)sy;
}

// Channels of the output pixel x of row s (0, 1, 2) of a row group.
inline unsigned GroupPixel(const unsigned *samples, int x, int s)
{
    const unsigned *p = samples + 3 * x - s;
    return (p[0] & 0xFF0000u) | (p[1] & 0x00FF00u) | (p[2] & 0x0000FFu);
}

#endif
