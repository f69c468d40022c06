// Where the composer samples the source: the nearest-neighbour positions of
// the resample and the area average of AA.  Shared by the windowed resample
// (resample.cpp) and the console composer, which samples the source straight
// into the composition.
#ifndef ZUL_COMPOSER_RESAMPLE_H
#define ZUL_COMPOSER_RESAMPLE_H

#include <cmath>

// The resample positions are double-precision products; keep them (and the
// rest of the file that includes this) out of the x87 unit, whose wider
// registers would round differently.
#if defined(__GNUC__) && defined(__i386__) && !defined(__SSE2_MATH__)
#pragma GCC target("sse2", "fpmath=sse")
#endif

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

// Area average of work pixel (x, y) when each picture of subImageWidth
// source columns is stretched to unitX work columns and sourceHeight rows to
// unitY work rows: per byte of the word, the mean of the source pixels
// weighted by how much of each lies inside the source rectangle
// [x h, (x + 1) h) x [y v, (y + 1) v), h = subImageWidth / unitX and
// v = sourceHeight / unitY, rounded to nearest, halves up.  Computed in whole
// numbers (columns counted in 1 / unitX, rows in 1 / unitY of a source
// pixel), so it is exact.  An empty rectangle (a picture 0 pixels wide) gives
// the nearest-neighbour sample.  read(sx, sy) gives a source pixel, 0
// outside.  The windowed composer's work image has unitX = 3 x Width (a
// column per sub-pixel), a print unitX = Width.
template <typename Read>
inline unsigned AreaAveragePixel(Read read, long long x, long long y, long long subImageWidth, long long sourceHeight,
                                 long long unitX, long long unitY)
{
    const long long x0 = x * subImageWidth, x1 = x0 + subImageWidth;
    const long long y0 = y * sourceHeight, y1 = y0 + sourceHeight;
    const long long firstX = x0 / unitX, firstY = y0 / unitY;
    if (subImageWidth <= 0 || sourceHeight <= 0) return read(firstX, firstY);
    // Inside one source pixel (a picture enlarged), the mean is that pixel.
    if (x1 <= (firstX + 1) * unitX && y1 <= (firstY + 1) * unitY) return read(firstX, firstY);
    long long sum[4] = {0, 0, 0, 0};
    for (long long sy = firstY; sy * unitY < y1; ++sy) {
        const long long top = sy * unitY > y0 ? sy * unitY : y0;
        const long long bottom = (sy + 1) * unitY < y1 ? (sy + 1) * unitY : y1;
        for (long long sx = firstX; sx * unitX < x1; ++sx) {
            const long long left = sx * unitX > x0 ? sx * unitX : x0;
            const long long right = (sx + 1) * unitX < x1 ? (sx + 1) * unitX : x1;
            const long long weight = (right - left) * (bottom - top);
            const unsigned p = read(sx, sy);
            for (int b = 0; b < 4; ++b) sum[b] += weight * (long long)((p >> (8 * b)) & 0xFFu);
        }
    }
    const long long area = subImageWidth * sourceHeight;
    unsigned result = 0;
    for (int b = 0; b < 4; ++b) result |= (unsigned)((2 * sum[b] + area) / (2 * area)) << (8 * b);
    return result;
}

#endif
