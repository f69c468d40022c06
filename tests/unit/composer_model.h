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

// ---- the print mode -----------------------------------------------------

// A picture of its own: width x height words, top row first.
struct Picture {
    int width, height;
    std::vector<unsigned> pixels;
};

// Pixel (x, y) of picture `pic` resampled to width x height: the nearest
// source pixel (column trunc(x sw / width), row trunc(y sh / height)), or
// with AA the mean of the source over [x sw / width, (x + 1) sw / width) x
// [y sh / height, (y + 1) sh / height), each byte weighted by overlap,
// halves up; edges counted in 1 / width and 1 / height of a pixel.
inline unsigned ModelResampled(const Picture &pic, int width, int height, int aa, int x, int y)
{
    const long long sw = pic.width, sh = pic.height;
    auto at = [&](long long sx, long long sy) { return pic.pixels[(size_t)(sx + sy * sw)]; };
    if (!aa || sw == 0) return sw == 0 ? 0u : at(x * sw / width, y * sh / height);
    long long sum[4] = {0, 0, 0, 0};
    const long long x0 = x * sw, x1 = x0 + sw, y0 = (long long)y * sh, y1 = y0 + sh;
    for (long long sy = 0; sy < sh; ++sy) {
        const long long oy = std::min(y1, (sy + 1) * height) - std::max(y0, sy * height);
        if (oy <= 0) continue;
        for (long long sx = 0; sx < sw; ++sx) {
            const long long ox = std::min(x1, (sx + 1) * width) - std::max(x0, sx * width);
            if (ox <= 0) continue;
            for (int b = 0; b < 4; ++b) sum[b] += ox * oy * ((at(sx, sy) >> (8 * b)) & 255);
        }
    }
    const long long area = sw * sh;
    unsigned out = 0;
    for (int b = 0; b < 4; ++b) {
        long long q = sum[b] / area, r = sum[b] % area;
        if (2 * r >= area) ++q;
        out |= (unsigned)q << (8 * b);
    }
    return out;
}

// The print: the view table over pixel columns, read e = pos mod
// max(1, trunc(pitch)) entries further on, black in the first
// min(gap, run - 1) entries of each run, reversed; output pixel (x, y) is
// pixel (x, y) of resampled picture view(x), black where the view is not a
// picture.  Every row is written.
inline std::vector<unsigned> ModelPrint(const std::vector<Picture> &pictures, const Params &p)
{
    const long long P = std::max(1LL, (long long)std::trunc(p.pitch));
    const long long e = ((p.pos % P) + P) % P;
    const int n = (int)(p.width + e + 400);
    const std::vector<int> table = ModelTable(p.pitch, p.viewNum, n);
    std::vector<unsigned> out((size_t)p.width * p.height, 0u);
    for (int x = 0; x < p.width; ++x) {
        const long long m = x + e;
        long long start = m, end = m;
        while (start > 0 && table[(size_t)start - 1] == table[(size_t)m]) --start;
        while (end + 1 < n && table[(size_t)end + 1] == table[(size_t)m]) ++end;
        const long long black = end + 1 == n ? p.gap : std::min<long long>(p.gap, end - start);
        if (m - start < black) continue;
        int v = table[(size_t)m];
        if (p.reverse) v = p.viewNum - 1 - v;
        if (v >= (int)pictures.size()) continue;
        for (int y = 0; y < p.height; ++y)
            out[(size_t)x + (size_t)y * p.width] = ModelResampled(pictures[(size_t)v], p.width, p.height, p.aa, x, y);
    }
    return out;
}

} // namespace composermodel

#endif
