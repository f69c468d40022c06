// Test patterns, inversion, flips and rotation on the image tables.
#include "tools/imageops.h"
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include "tools/tools.h"

// The quarter turns transpose blocks in SSE2 registers.  The 32-bit program
// is built for SSE2 processors (as the composer is) and turns it on for
// those functions alone.
#if defined(__SSE2__) || defined(_M_X64) || (defined(__GNUC__) && defined(__i386__))
#define IMAGEOPS_SSE2 1
#include <emmintrin.h>
#if defined(__GNUC__) && !defined(__SSE2__)
#define IMAGEOPS_SSE2_TARGET __attribute__((target("sse2")))
#endif
#endif
#ifndef IMAGEOPS_SSE2_TARGET
#define IMAGEOPS_SSE2_TARGET
#endif

namespace {

bool LiveSlot(int index) {
    return index >= 0 && index < ZUL_MAX_IMAGES && ZUL_ImageSlots[index].used;
}

std::size_t Stride8(int width) {
    return (static_cast<std::size_t>(width) + 3) & ~static_cast<std::size_t>(3);
}

int Clamp255(int v) {
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

// Coefficients of one chroma pattern: R, G and B each get k1 * a + k2 * b.
struct ChromaCoefficients {
    int r1, r2, g1, g2, b1, b2;
};

const ChromaCoefficients kYcrcb = {0, 91881, -22544, -46793, 116130, 0};
const ChromaCoefficients kYuv = {0, 74711, -25952, -38076, 132973, 0};
const ChromaCoefficients kYiq = {42998, 62187, -44872, -17334, 118292, -73859};

int ChromaChannel(int y, int k1, int a, int k2, int b) {
    return Clamp255((65536 * y + k1 * a + k2 * b + 32768) / 65536);
}

// Horizontal offset a and vertical offset b (upward) act as the two chroma
// components; the luminance grows with the distance from the centre.
void DrawChromaPattern(const ChromaCoefficients &k) {
    int w, h;
    if (!CurrentImageSize(&w, &h)) return;
    for (int y = 0; y < h; y++) {
        const int b = static_cast<int>((static_cast<long long>(h / 2 - y) * 255) / h);
        for (int x = 0; x < w; x++) {
            const int a = static_cast<int>((static_cast<long long>(x - w / 2) * 255) / w);
            const int lum = static_cast<int>(std::sqrt(5.0 * (static_cast<double>(a) * a + static_cast<double>(b) * b)));
            const int r = ChromaChannel(lum, k.r1, a, k.r2, b);
            const int g = ChromaChannel(lum, k.g1, a, k.g2, b);
            const int bl = ChromaChannel(lum, k.b1, a, k.b2, b);
            ZUL_PutPixel(x, y, (r << 16) | (g << 8) | bl);
        }
    }
}

// (v * 255) / size without overflow for any image size.
int Ramp(int v, int size) {
    return static_cast<int>((static_cast<long long>(v) * 255) / size);
}

}  // namespace

void PatternRgb() {
    int w, h;
    if (!CurrentImageSize(&w, &h)) return;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const int r = Ramp(x, w), g = Ramp(y, h);
            const int b = 255 - static_cast<int>((static_cast<long long>(x) + y) * 255 / (static_cast<long long>(w) + h));
            ZUL_PutPixel(x, y, (r << 16) | (g << 8) | b);
        }
}

void PatternHsv() {
    int w, h;
    if (!CurrentImageSize(&w, &h)) return;
    const int n = h / 2;
    for (int y = 0; y < h; y++) {
        int s = 255, v = 255;
        if (n > 0) {
            if (y < n)
                s = Ramp(y, n);
            else
                v = 255 - Ramp(y - n, n);
        }
        for (int x = 0; x < w; x++) {
            const int hue = static_cast<int>((static_cast<long long>(x) * 359) / w);
            ZUL_PutPixel(x, y, HsvToRgb(v, s, hue));
        }
    }
}

void PatternYcrcb() { DrawChromaPattern(kYcrcb); }
void PatternYuv() { DrawChromaPattern(kYuv); }
void PatternYiq() { DrawChromaPattern(kYiq); }

void DrawGreyRamps() {
    int w, h;
    if (!CurrentImageSize(&w, &h)) return;
    for (int x = 0; x < w; x++) {
        const int g = Ramp(x, w);
        DrawLine(g * 0x010101, x, 0, x, h / 2 - 1);
        DrawLine((255 - g) * 0x010101, x, h / 2, x, h - 1);
    }
}

int InvertImage(int index) {
    if (!LiveSlot(index)) return 1;
    const ImageSlot &slot = ZUL_ImageSlots[index];
    if (slot.bits == 32) {
        unsigned int *p = ZUL_Pixels32[index];
        const std::size_t count = static_cast<std::size_t>(slot.width) * static_cast<std::size_t>(slot.height);
        for (std::size_t i = 0; i < count; i++) p[i] = ~p[i] & 0x00FFFFFFu;
    } else {
        const std::size_t stride = Stride8(slot.width);
        for (int y = 0; y < slot.height; y++) {
            unsigned char *row = ZUL_Pixels8[index] + static_cast<std::size_t>(y) * stride;
            for (int x = 0; x < slot.width; x++) row[x] = static_cast<unsigned char>(255 - row[x]);
        }
    }
    return 0;
}

int FlipImageHorizontal(int index) {
    if (!LiveSlot(index)) return 1;
    const ImageSlot &slot = ZUL_ImageSlots[index];
    for (int y = 0; y < slot.height; y++) {
        if (slot.bits == 32) {
            unsigned int *row = ZUL_Pixels32[index] + static_cast<std::size_t>(y) * slot.width;
            std::reverse(row, row + slot.width);
        } else {
            unsigned char *row = ZUL_Pixels8[index] + static_cast<std::size_t>(y) * Stride8(slot.width);
            std::reverse(row, row + slot.width);
        }
    }
    ClearFourthBytes(index);
    return 0;
}

int FlipImageVertical(int index) {
    if (!LiveSlot(index)) return 1;
    const ImageSlot &slot = ZUL_ImageSlots[index];
    const std::size_t rowBytes =
        slot.bits == 32 ? 4 * static_cast<std::size_t>(slot.width) : Stride8(slot.width);
    unsigned char *base = slot.bits == 32 ? reinterpret_cast<unsigned char *>(ZUL_Pixels32[index]) : ZUL_Pixels8[index];
    for (int top = 0, bottom = slot.height - 1; top < bottom; top++, bottom--)
        std::swap_ranges(base + static_cast<std::size_t>(top) * rowBytes, base + static_cast<std::size_t>(top + 1) * rowBytes,
                         base + static_cast<std::size_t>(bottom) * rowBytes);
    ClearFourthBytes(index);
    return 0;
}

void ClearFourthBytes(int index) {
    if (!LiveSlot(index) || ZUL_ImageSlots[index].bits != 32) return;
    const ImageSlot &slot = ZUL_ImageSlots[index];
    unsigned int *p = ZUL_Pixels32[index];
    const std::size_t count = static_cast<std::size_t>(slot.width) * static_cast<std::size_t>(slot.height);
    for (std::size_t i = 0; i < count; i++) p[i] &= 0x00FFFFFFu;
}

namespace {

// The definition of a quarter turn on the new pixels x0 <= x < x1, y0 <= y <
// y1, one at a time; the new image is oldHeight wide and oldWidth high.
template <typename Pixel>
void RotateRect(Pixel *dst, std::size_t dstStride, const Pixel *src, int oldWidth, int oldHeight, bool clockwise,
                Pixel mask, int x0, int x1, int y0, int y1) {
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++) {
            const std::size_t from = clockwise ? static_cast<std::size_t>(oldHeight - 1 - x) * oldWidth + y
                                               : static_cast<std::size_t>(x) * oldWidth + (oldWidth - 1 - y);
            dst[static_cast<std::size_t>(y) * dstStride + x] = static_cast<Pixel>(src[from] & mask);
        }
}

template <typename Pixel>
void RotatePlain(Pixel *dst, std::size_t dstStride, const Pixel *src, int oldWidth, int oldHeight, bool clockwise,
                 Pixel mask) {
    RotateRect(dst, dstStride, src, oldWidth, oldHeight, clockwise, mask, 0, oldHeight, 0, oldWidth);
}

#ifdef IMAGEOPS_SSE2
// Square blocks of new pixels, turned in registers: kBlock old row pieces
// are loaded, transposed and stored as kBlock new row pieces.  Block (x0,
// y0) reads, clockwise, old rows oldHeight - 1 - x0 - i at column y0 (piece
// i is new column x0 + i, top to bottom); counter-clockwise, old rows x0 + i
// at column oldWidth - kBlock - y0, whose piece holds new rows bottom up.
struct Words4 {
    typedef unsigned int Pixel;
    enum { kBlock = 4 };
    IMAGEOPS_SSE2_TARGET static void Turn(__m128i r[4], Pixel mask) {
        const __m128i m = _mm_set1_epi32(static_cast<int>(mask));
        const __m128i t0 = _mm_unpacklo_epi32(r[0], r[1]), t1 = _mm_unpacklo_epi32(r[2], r[3]);
        const __m128i t2 = _mm_unpackhi_epi32(r[0], r[1]), t3 = _mm_unpackhi_epi32(r[2], r[3]);
        r[0] = _mm_and_si128(_mm_unpacklo_epi64(t0, t1), m);
        r[1] = _mm_and_si128(_mm_unpackhi_epi64(t0, t1), m);
        r[2] = _mm_and_si128(_mm_unpacklo_epi64(t2, t3), m);
        r[3] = _mm_and_si128(_mm_unpackhi_epi64(t2, t3), m);
    }
};

// Four rounds of interleaving row i with row i + 8 move bit k of the row
// number into the column number one place at a time: a 16 x 16 transpose.
struct Bytes16 {
    typedef unsigned char Pixel;
    enum { kBlock = 16 };
    IMAGEOPS_SSE2_TARGET static void Turn(__m128i r[16], Pixel) {
        for (int round = 0; round < 4; round++) {
            __m128i n[16];
            for (int i = 0; i < 8; i++) {
                n[2 * i] = _mm_unpacklo_epi8(r[i], r[i + 8]);
                n[2 * i + 1] = _mm_unpackhi_epi8(r[i], r[i + 8]);
            }
            for (int i = 0; i < 16; i++) r[i] = n[i];
        }
    }
};

// Tiles of kTile new pixels a side keep the old rows read and the new rows
// written in the first level cache; the strips right of and below the last
// whole blocks go pixel by pixel.
template <typename Kernel, int kTile>
IMAGEOPS_SSE2_TARGET void RotateBlocks(typename Kernel::Pixel *dst, std::size_t dstStride,
                                       const typename Kernel::Pixel *src, int oldWidth, int oldHeight, bool clockwise,
                                       typename Kernel::Pixel mask) {
    const int b = Kernel::kBlock;
    const int newWidth = oldHeight, newHeight = oldWidth;
    const int wholeX = newWidth / b * b, wholeY = newHeight / b * b;
    for (int ty = 0; ty < wholeY; ty += kTile)
        for (int tx = 0; tx < wholeX; tx += kTile)
            for (int y0 = ty; y0 < std::min(ty + kTile, wholeY); y0 += b)
                for (int x0 = tx; x0 < std::min(tx + kTile, wholeX); x0 += b) {
                    __m128i r[Kernel::kBlock];
                    for (int i = 0; i < b; i++) {
                        const std::size_t at = clockwise
                                                   ? static_cast<std::size_t>(oldHeight - 1 - x0 - i) * oldWidth + y0
                                                   : static_cast<std::size_t>(x0 + i) * oldWidth + (oldWidth - b - y0);
                        r[i] = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + at));
                    }
                    Kernel::Turn(r, mask);
                    for (int j = 0; j < b; j++) {
                        const int y = clockwise ? y0 + j : y0 + b - 1 - j;
                        _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + static_cast<std::size_t>(y) * dstStride + x0),
                                         r[j]);
                    }
                }
    RotateRect(dst, dstStride, src, oldWidth, oldHeight, clockwise, mask, wholeX, newWidth, 0, newHeight);
    RotateRect(dst, dstStride, src, oldWidth, oldHeight, clockwise, mask, 0, wholeX, wholeY, newHeight);
}

void RotateFast(unsigned int *dst, std::size_t dstStride, const unsigned int *src, int oldWidth, int oldHeight,
                bool clockwise, unsigned int mask) {
    RotateBlocks<Words4, 64>(dst, dstStride, src, oldWidth, oldHeight, clockwise, mask);
}
void RotateFast(unsigned char *dst, std::size_t dstStride, const unsigned char *src, int oldWidth, int oldHeight,
                bool clockwise, unsigned char mask) {
    RotateBlocks<Bytes16, 64>(dst, dstStride, src, oldWidth, oldHeight, clockwise, mask);
}
#else
template <typename Pixel>
void RotateFast(Pixel *dst, std::size_t dstStride, const Pixel *src, int oldWidth, int oldHeight, bool clockwise,
                Pixel mask) {
    RotatePlain(dst, dstStride, src, oldWidth, oldHeight, clockwise, mask);
}
#endif

int CheckRotation(int index, const void *oldPixels, int oldWidth, int oldHeight) {
    if (!LiveSlot(index) || oldPixels == nullptr) return 1;
    const ImageSlot &slot = ZUL_ImageSlots[index];
    return slot.width != oldHeight || slot.height != oldWidth ? 1 : 0;
}

}  // namespace

int FillRotated(int index, const void *oldPixels, int oldWidth, int oldHeight, int clockwise) {
    if (CheckRotation(index, oldPixels, oldWidth, oldHeight) != 0) return 1;
    const ImageSlot &slot = ZUL_ImageSlots[index];
    if (slot.bits == 32)
        RotateFast(ZUL_Pixels32[index], static_cast<std::size_t>(slot.width),
                    static_cast<const unsigned int *>(oldPixels), oldWidth, oldHeight, clockwise != 0, 0x00FFFFFFu);
    else
        RotateFast(ZUL_Pixels8[index], Stride8(slot.width), static_cast<const unsigned char *>(oldPixels), oldWidth,
                    oldHeight, clockwise != 0, static_cast<unsigned char>(0xFF));
    return 0;
}

int FillRotatedPlain(int index, const void *oldPixels, int oldWidth, int oldHeight, int clockwise) {
    if (CheckRotation(index, oldPixels, oldWidth, oldHeight) != 0) return 1;
    const ImageSlot &slot = ZUL_ImageSlots[index];
    if (slot.bits == 32)
        RotatePlain(ZUL_Pixels32[index], static_cast<std::size_t>(slot.width),
                    static_cast<const unsigned int *>(oldPixels), oldWidth, oldHeight, clockwise != 0, 0x00FFFFFFu);
    else
        RotatePlain(ZUL_Pixels8[index], Stride8(slot.width), static_cast<const unsigned char *>(oldPixels), oldWidth,
                    oldHeight, clockwise != 0, static_cast<unsigned char>(0xFF));
    return 0;
}

namespace {

// The old pixels that each new pixel of one axis covers, with weights in
// 256ths that sum to 256: new pixel d covers [d * oldSize, (d + 1) * oldSize)
// and old pixel s covers [s * newSize, (s + 1) * newSize), both in units of
// 1 / newSize of an old pixel.
struct AxisTaps {
    int maxCount;
    int *first;
    int *count;
    int *weight;  // maxCount per new pixel
};

void FreeTaps(AxisTaps *t) {
    std::free(t->first);
    std::free(t->count);
    std::free(t->weight);
}

int BuildTaps(int oldSize, int newSize, AxisTaps *t) {
    t->maxCount = oldSize / newSize + 2;
    t->first = static_cast<int *>(std::malloc(sizeof(int) * static_cast<std::size_t>(newSize)));
    t->count = static_cast<int *>(std::malloc(sizeof(int) * static_cast<std::size_t>(newSize)));
    t->weight = static_cast<int *>(std::malloc(sizeof(int) * static_cast<std::size_t>(newSize) * t->maxCount));
    if (!t->first || !t->count || !t->weight) return 3;
    for (int d = 0; d < newSize; d++) {
        const long long lo = static_cast<long long>(d) * oldSize, hi = lo + oldSize;
        const int first = static_cast<int>(lo / newSize), last = static_cast<int>((hi - 1) / newSize);
        int *w = t->weight + static_cast<std::size_t>(d) * t->maxCount;
        int sum = 0, largest = 0;
        for (int s = first; s <= last; s++) {
            const long long from = std::max(lo, static_cast<long long>(s) * newSize);
            const long long to = std::min(hi, static_cast<long long>(s + 1) * newSize);
            w[s - first] = static_cast<int>((to - from) * 256 / oldSize);
            sum += w[s - first];
            if (w[s - first] > w[largest]) largest = s - first;
        }
        w[largest] += 256 - sum;
        t->first[d] = first;
        t->count[d] = last - first + 1;
    }
    return 0;
}

// The table entry nearest to a colour (squared distance, first of equals),
// remembered in a small cache because averaged colours repeat.
struct NearestEntry {
    const int *palette;
    unsigned cachedColor[1024];
    unsigned char cachedIndex[1024];
    bool cached[1024];
};

unsigned char NearestIndex(NearestEntry *n, unsigned color) {
    const unsigned slot = (color ^ (color >> 10) ^ (color >> 20)) & 1023u;
    if (n->cached[slot] && n->cachedColor[slot] == color) return n->cachedIndex[slot];
    const int r = (color >> 16) & 0xFF, g = (color >> 8) & 0xFF, b = color & 0xFF;
    int best = 0, bestDistance = 0x7FFFFFFF;
    for (int i = 0; i < 256; i++) {
        const int c = n->palette[i];
        const int dr = ((c >> 16) & 0xFF) - r, dg = ((c >> 8) & 0xFF) - g, db = (c & 0xFF) - b;
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    n->cached[slot] = true;
    n->cachedColor[slot] = color;
    n->cachedIndex[slot] = static_cast<unsigned char>(best);
    return static_cast<unsigned char>(best);
}

// The old column or row under the centre of new pixel d of newSize.
int NearestSource(int d, int oldSize, int newSize) {
    return static_cast<int>((2LL * d + 1) * oldSize / (2LL * newSize));
}

// Nearest, the definition: the old pixel under the centre of each new one.
int NearestPlain(int index, const void *old, int oldWidth, int oldHeight) {
    const ImageSlot &slot = ZUL_ImageSlots[index];
    for (int y = 0; y < slot.height; y++)
        for (int x = 0; x < slot.width; x++) {
            const std::size_t from = static_cast<std::size_t>(NearestSource(y, oldHeight, slot.height)) * oldWidth +
                                     NearestSource(x, oldWidth, slot.width);
            if (slot.bits == 32)
                ZUL_Pixels32[index][static_cast<std::size_t>(y) * slot.width + x] =
                    static_cast<const unsigned *>(old)[from] & 0x00FFFFFFu;
            else
                ZUL_Pixels8[index][static_cast<std::size_t>(y) * Stride8(slot.width) + x] =
                    static_cast<const unsigned char *>(old)[from];
        }
    return 0;
}

// One new row from old row `from` through the column table.
template <typename Pixel>
void NearestRow(Pixel *to, const Pixel *from, const int *columns, int width, Pixel mask) {
    for (int x = 0; x < width; x++) to[x] = static_cast<Pixel>(from[columns[x]] & mask);
}

// Nearest, fast: the old column of every new column computed once; a new
// row that takes the same old row as the one above it is a copy of it.
int FillNearest(int index, const void *old, int oldWidth, int oldHeight) {
    const ImageSlot &slot = ZUL_ImageSlots[index];
    int *columns = static_cast<int *>(std::malloc(sizeof(int) * static_cast<std::size_t>(slot.width)));
    if (!columns) return 3;
    for (int x = 0; x < slot.width; x++) columns[x] = NearestSource(x, oldWidth, slot.width);
    const std::size_t rowBytes = slot.bits == 32 ? 4 * static_cast<std::size_t>(slot.width) : Stride8(slot.width);
    unsigned char *base = slot.bits == 32 ? reinterpret_cast<unsigned char *>(ZUL_Pixels32[index]) : ZUL_Pixels8[index];
    int previous = -1;
    for (int y = 0; y < slot.height; y++) {
        const int source = NearestSource(y, oldHeight, slot.height);
        unsigned char *to = base + static_cast<std::size_t>(y) * rowBytes;
        if (source == previous)
            std::memcpy(to, to - rowBytes, slot.bits == 32 ? rowBytes : static_cast<std::size_t>(slot.width));
        else if (slot.bits == 32)
            NearestRow(reinterpret_cast<unsigned *>(to), static_cast<const unsigned *>(old) + static_cast<std::size_t>(source) * oldWidth,
                       columns, slot.width, 0x00FFFFFFu);
        else
            NearestRow(to, static_cast<const unsigned char *>(old) + static_cast<std::size_t>(source) * oldWidth, columns,
                       slot.width, static_cast<unsigned char>(0xFF));
        previous = source;
    }
    std::free(columns);
    return 0;
}

// True when new rows a and b take the same old rows with the same weights.
bool SameTaps(const AxisTaps &t, int a, int b) {
    if (t.first[a] != t.first[b] || t.count[a] != t.count[b]) return false;
    return std::memcmp(t.weight + static_cast<std::size_t>(a) * t.maxCount,
                       t.weight + static_cast<std::size_t>(b) * t.maxCount, sizeof(int) * t.count[a]) == 0;
}

// Averaging: for each new row the weighted old rows are summed, red and blue
// packed in the two halves of one word (each sum stays below 65536 since the
// weights add up to 256), green in another; then each new pixel sums its
// weighted columns of those sums.  A new row with the same old rows and
// weights as the one above it is a copy of it.
int AveragedPlain(int index, const void *old, int oldWidth, int oldHeight, const int *palette) {
    const ImageSlot &slot = ZUL_ImageSlots[index];
    AxisTaps across = {}, down = {};
    unsigned *sums = static_cast<unsigned *>(std::malloc(sizeof(unsigned) * 2 * static_cast<std::size_t>(oldWidth)));
    NearestEntry *nearest = slot.bits == 8 ? static_cast<NearestEntry *>(std::calloc(1, sizeof(NearestEntry))) : nullptr;
    int result = (!sums || (slot.bits == 8 && !nearest)) ? 3 : 0;
    if (result == 0) result = BuildTaps(oldWidth, slot.width, &across);
    if (result == 0) result = BuildTaps(oldHeight, slot.height, &down);
    if (nearest) nearest->palette = palette;
    unsigned *redBlue = sums, *green = sums + oldWidth;
    const std::size_t stride8 = Stride8(slot.width);
    for (int y = 0; result == 0 && y < slot.height; y++) {
        if (y > 0 && SameTaps(down, y, y - 1)) {
            if (slot.bits == 32)
                std::memcpy(ZUL_Pixels32[index] + static_cast<std::size_t>(y) * slot.width,
                            ZUL_Pixels32[index] + static_cast<std::size_t>(y - 1) * slot.width, 4 * static_cast<std::size_t>(slot.width));
            else
                std::memcpy(ZUL_Pixels8[index] + y * stride8, ZUL_Pixels8[index] + (y - 1) * stride8, static_cast<std::size_t>(slot.width));
            continue;
        }
        std::memset(sums, 0, sizeof(unsigned) * 2 * static_cast<std::size_t>(oldWidth));
        const int *wy = down.weight + static_cast<std::size_t>(y) * down.maxCount;
        for (int k = 0; k < down.count[y]; k++) {
            const std::size_t row = static_cast<std::size_t>(down.first[y] + k) * oldWidth;
            const unsigned weight = static_cast<unsigned>(wy[k]);
            if (weight == 0) continue;
            if (slot.bits == 32) {
                const unsigned *from = static_cast<const unsigned *>(old) + row;
                for (int x = 0; x < oldWidth; x++) {
                    redBlue[x] += (from[x] & 0x00FF00FFu) * weight;
                    green[x] += ((from[x] >> 8) & 0xFFu) * weight;
                }
            } else {
                const unsigned char *from = static_cast<const unsigned char *>(old) + row;
                for (int x = 0; x < oldWidth; x++) {
                    const unsigned c = static_cast<unsigned>(palette[from[x]]);
                    redBlue[x] += (c & 0x00FF00FFu) * weight;
                    green[x] += ((c >> 8) & 0xFFu) * weight;
                }
            }
        }
        for (int x = 0; x < slot.width; x++) {
            const int *wx = across.weight + static_cast<std::size_t>(x) * across.maxCount;
            const int first = across.first[x];
            unsigned r = 32768, g = 32768, b = 32768;
            for (int k = 0; k < across.count[x]; k++) {
                const unsigned weight = static_cast<unsigned>(wx[k]);
                const unsigned rb = redBlue[first + k];
                r += (rb >> 16) * weight;
                b += (rb & 0xFFFFu) * weight;
                g += green[first + k] * weight;
            }
            const unsigned color = ((r >> 16) << 16) | ((g >> 16) << 8) | (b >> 16);
            if (slot.bits == 32)
                ZUL_Pixels32[index][static_cast<std::size_t>(y) * slot.width + x] = color;
            else
                ZUL_Pixels8[index][y * stride8 + x] = NearestIndex(nearest, color);
        }
    }
    FreeTaps(&across);
    FreeTaps(&down);
    std::free(sums);
    std::free(nearest);
    return result;
}

}  // namespace

int FillScaled(int index, const void *oldPixels, int oldWidth, int oldHeight, int averaging, const int *palette) {
    if (!LiveSlot(index) || oldPixels == nullptr || oldWidth <= 0 || oldHeight <= 0) return 1;
    if (ZUL_ImageSlots[index].bits == 8 && averaging && palette == nullptr) return 1;
    if (averaging) return AveragedPlain(index, oldPixels, oldWidth, oldHeight, palette);
    return FillNearest(index, oldPixels, oldWidth, oldHeight);
}

int FillScaledPlain(int index, const void *oldPixels, int oldWidth, int oldHeight, int averaging, const int *palette) {
    if (!LiveSlot(index) || oldPixels == nullptr || oldWidth <= 0 || oldHeight <= 0) return 1;
    if (ZUL_ImageSlots[index].bits == 8 && averaging && palette == nullptr) return 1;
    if (averaging) return AveragedPlain(index, oldPixels, oldWidth, oldHeight, palette);
    return NearestPlain(index, oldPixels, oldWidth, oldHeight);
}

int CopyWholeImage(int index, void *out) {
    if (!LiveSlot(index) || out == nullptr) return 1;
    const ImageSlot &slot = ZUL_ImageSlots[index];
    const std::size_t width = static_cast<std::size_t>(slot.width), height = static_cast<std::size_t>(slot.height);
    if (slot.bits == 32) {
        std::memcpy(out, ZUL_Pixels32[index], width * height * 4);
    } else {
        unsigned char *to = static_cast<unsigned char *>(out);
        for (std::size_t y = 0; y < height; y++) std::memcpy(to + y * width, ZUL_Pixels8[index] + y * Stride8(slot.width), width);
    }
    return 0;
}

int ScaledSize(int size, int permille) {
    const long long scaled = (static_cast<long long>(size) * permille + 500) / 1000;
    if (scaled < 1) return 1;
    return scaled > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(scaled);
}
