// A model of the composer's output written from the definitions of the
// composition and of AA, reverse, gap and pos, independent of the composer's
// code: the view table step by step, the closed form of the row groups, the
// area average as overlaps summed over source pixels.  Shared by the native
// tests and the GUI tests.
#ifndef ZUL_COMPOSER_MODEL_H
#define ZUL_COMPOSER_MODEL_H

#include <algorithm>
#include <cmath>
#include <vector>

namespace composermodel {

struct Params {
    double pitch;
    int width, height, picNum, viewNum;
    int aa, reverse, gap, pos;
};

// ---- the model --------------------------------------------------------

// The view table, step by step as defined.
inline std::vector<int> ModelTable(double pitch, int viewNum, int n)
{
    std::vector<int> table((size_t)n);
    const double dt = pitch / viewNum;
    double acc = dt;
    int v = 0;
    for (int j = 0; j < n; ++j) {
        table[(size_t)j] = v;
        if (j >= (int)std::trunc(acc)) {
            ++v;
            acc += dt;
            if (v == viewNum) v = 0;
        }
    }
    return table;
}

// Source pixel, 0 outside.
inline unsigned At(const std::vector<unsigned> &src, int sw, int sh, long long x, long long y)
{
    return x >= 0 && y >= 0 && x < sw && y < sh ? src[(size_t)(x + y * sw)] : 0u;
}

// Work pixel (x, y): the nearest sample, or with AA the area-weighted mean of
// the source over [x h, (x + 1) h) x [y v, (y + 1) v), halves rounded up.
// Rectangle and pixels are compared in units of 1 / (3 Width) column and
// 1 / Height row, where every edge is a whole number.
inline unsigned ModelWork(const std::vector<unsigned> &src, int sw, int sh, const Params &p, long long x, int y)
{
    const int sub = sw / p.picNum;
    if (!p.aa) {
        const double h = sub / (3.0 * p.width), v = (double)sh / p.height;
        return At(src, sw, sh, (long long)std::trunc(x * h), (long long)std::trunc(y * v));
    }
    const long long ux = 3LL * p.width, uy = p.height;
    const long long rx0 = x * sub, rx1 = rx0 + sub, ry0 = (long long)y * sh, ry1 = ry0 + sh;
    long long sum[4] = {0, 0, 0, 0};
    // Only pixels near the rectangle can overlap it.
    for (long long sy = std::max(0LL, ry0 / uy - 1); sy < sh && sy <= ry1 / uy + 1; ++sy) {
        long long oy = std::min(ry1, (sy + 1) * uy) - std::max(ry0, sy * uy);
        if (oy <= 0) continue;
        for (long long sx = std::max(0LL, rx0 / ux - 1); sx < sw && sx <= rx1 / ux + 1; ++sx) {
            long long ox = std::min(rx1, (sx + 1) * ux) - std::max(rx0, sx * ux);
            if (ox <= 0) continue;
            unsigned c = At(src, sw, sh, sx, sy);
            for (int b = 0; b < 4; ++b) sum[b] += ox * oy * ((c >> (8 * b)) & 255);
        }
    }
    const long long area = (long long)sub * sh;
    unsigned out = 0;
    for (int b = 0; b < 4; ++b) {
        long long q = sum[b] / area, r = sum[b] % area;
        if (2 * r >= area) ++q;   // halves up
        out |= (unsigned)q << (8 * b);
    }
    return out;
}

// The output image by the closed form, with the four meanings applied to the
// view of every sub-pixel: read e entries further on, black in the first
// min(gap, run - 1) entries of each run, reversed.
inline std::vector<unsigned> ModelOutput(const std::vector<unsigned> &src, int sw, int sh, const Params &p)
{
    const int groups = p.height / 3;
    const long long P = std::max(1LL, (long long)std::trunc(p.pitch));
    const long long e = ((p.pos % P) + P) % P;
    const int n = (int)(3 * p.width + 3 * groups + e + 400);
    const std::vector<int> table = ModelTable(p.pitch, p.viewNum, n);
    std::vector<unsigned> out((size_t)p.width * p.height, 0u);
    const unsigned masks[3] = {0xFF0000u, 0x00FF00u, 0x0000FFu};
    for (int r = 0; r < 3 * groups; ++r)
        for (int x = 0; x < p.width; ++x) {
            unsigned pixel = 0;
            for (int c = 0; c < 3; ++c) {
                const int l = 3 * x + c - r % 3;
                if (l < 0) continue;
                const long long m = 3 * x + c + 3 * groups - r + e;
                long long start = m, end = m;
                while (start > 0 && table[(size_t)start - 1] == table[(size_t)m]) --start;
                while (end + 1 < n && table[(size_t)end + 1] == table[(size_t)m]) ++end;
                // A run that reaches the end of the model's table (one view)
                // goes on for ever: it keeps all of the gap.
                const long long black = end + 1 == n ? p.gap : std::min<long long>(p.gap, end - start);
                if (m - start < black) continue;   // guard band
                int v = table[(size_t)m];
                if (p.reverse) v = p.viewNum - 1 - v;
                if (v >= p.picNum) continue;
                pixel |= ModelWork(src, sw, sh, p, l + 3LL * p.width * v, 3 * (r / 3)) & masks[c];
            }
            out[(size_t)x + (size_t)r * p.width] = pixel;
        }
    return out;
}

} // namespace composermodel

#endif
