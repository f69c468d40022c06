// Test patterns, inversion, flips, quarter turns and scaling on the image
// tables.  Each turn and resampler has its plain loop, the definition, and
// a fast path that the tests hold against it bit for bit; the vector
// kernels of the fast paths are in imageops_sse2.cpp.
#include "tools/imageops.h"
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include "tools/imageops_fast.h"
#include "tools/tools.h"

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

// Quarter turn, fast: whole blocks in vector registers, the strips right of
// and below them by the definition.
template <typename Pixel>
void RotateFast(Pixel *dst, std::size_t dstStride, const Pixel *src, int oldWidth, int oldHeight, bool clockwise,
                Pixel mask) {
#ifdef IMAGEOPS_SSE2
    const int b = RotateBlocksSse2(dst, dstStride, src, oldWidth, oldHeight, clockwise, mask);
    const int newWidth = oldHeight, newHeight = oldWidth;
    const int wholeX = newWidth / b * b, wholeY = newHeight / b * b;
    RotateRect(dst, dstStride, src, oldWidth, oldHeight, clockwise, mask, wholeX, newWidth, 0, newHeight);
    RotateRect(dst, dstStride, src, oldWidth, oldHeight, clockwise, mask, 0, wholeX, wholeY, newHeight);
#else
    RotatePlain(dst, dstStride, src, oldWidth, oldHeight, clockwise, mask);
#endif
}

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

// A row of colour words, fast: whole fours in vector registers, the rest by
// the definition.
void NearestRow(unsigned *to, const unsigned *from, const int *columns, int width, unsigned mask) {
    int done = 0;
#ifdef IMAGEOPS_SSE2
    done = NearestRowSse2(to, from, columns, width, mask);
#endif
    for (int x = done; x < width; x++) to[x] = from[columns[x]] & mask;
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

// The even taps (EvenTaps, imageops_fast.h) that the vector kernels read.
void FreeEvenTaps(EvenTaps *e) {
    std::free(e->source);
    std::free(e->weight);
    std::free(e->pairSource);
    std::free(e->pairWeightMemory);
    std::free(e->pairMaddMemory);
}

// Where tap k (k even) is the last old pixel and tap k + 1 weighs 0, tap k
// + 1 takes the last pixel's weight and tap k weighs 0 on the pixel before:
// the same sums, with taps k and k + 1 neighbours.
void MoveLastTapsUp(EvenTaps *e, int newSize, int oldSize) {
    const int n = e->count;
    if (oldSize < 2) return;
    for (int d = 0; d < newSize; d++)
        for (int k = 0; k + 1 < n; k += 2) {
            const std::size_t at = static_cast<std::size_t>(d) * n + k;
            if (e->source[at] != oldSize - 1 || e->weight[at + 1] != 0) continue;
            e->source[at + 1] = oldSize - 1;
            e->weight[at + 1] = e->weight[at];
            e->source[at] = oldSize - 2;
            e->weight[at] = 0;
        }
}

// Whether every tap k + 1 (k even) of new pixels below 2 * pairs is the old
// pixel after tap k, or weighs 0 with that pixel inside the oldSize.
int TapsAdjacent(const EvenTaps &e, int pairs, int oldSize) {
    const int n = e.count;
    for (int d = 0; d < 2 * pairs; d++)
        for (int k = 0; k + 1 < n; k += 2) {
            const std::size_t at = static_cast<std::size_t>(d) * n + k;
            const int next = e.source[at] + 1;
            if (e.source[at + 1] != next && (e.weight[at + 1] != 0 || next >= oldSize)) return 0;
        }
    return 1;
}

// The pair tables of taps e of oldSize old pixels over newSize new pixels;
// 0 when there.
int BuildPairTaps(EvenTaps *e, int oldSize, int newSize) {
    const int n = e->count, pairs = newSize / 2;
    e->pairSource = static_cast<int *>(std::malloc(sizeof(int) * (2 * static_cast<std::size_t>(pairs) * n + 1)));
    e->pairWeightMemory = std::malloc(sizeof(short) * 8 * (static_cast<std::size_t>(pairs) * n + 2));
    const int steps = (n + 1) / 2;
    e->pairMaddMemory = std::malloc(sizeof(int) * 8 * (static_cast<std::size_t>(pairs) * steps + 1));
    if (!e->pairSource || !e->pairWeightMemory || !e->pairMaddMemory) return 3;
    MoveLastTapsUp(e, newSize, oldSize);
    e->adjacent = TapsAdjacent(*e, pairs, oldSize);
    const std::size_t misalign = reinterpret_cast<std::size_t>(e->pairWeightMemory) & 15;
    e->pairWeight = reinterpret_cast<short *>(static_cast<char *>(e->pairWeightMemory) + (misalign ? 16 - misalign : 0));
    const std::size_t maddMisalign = reinterpret_cast<std::size_t>(e->pairMaddMemory) & 15;
    e->pairMadd = reinterpret_cast<int *>(static_cast<char *>(e->pairMaddMemory) + (maddMisalign ? 16 - maddMisalign : 0));
    for (int p = 0; p < pairs; p++)
        for (int step = 0; step < steps; step++)
            for (int half = 0; half < 2; half++) {
                const std::size_t tap = static_cast<std::size_t>(2 * p + half) * n + 2 * step;
                const int both = e->weight[tap] | (2 * step + 1 < n ? e->weight[tap + 1] << 16 : 0);
                for (int lane = 0; lane < 4; lane++)
                    e->pairMadd[8 * (static_cast<std::size_t>(p) * steps + step) + 4 * half + lane] = both;
            }
    for (int p = 0; p < pairs; p++)
        for (int k = 0; k < n; k++) {
            const std::size_t at = static_cast<std::size_t>(p) * n + k;
            for (int half = 0; half < 2; half++) {
                const std::size_t tap = static_cast<std::size_t>(2 * p + half) * n + k;
                e->pairSource[2 * at + half] = e->source[tap];
                for (int lane = 0; lane < 4; lane++)  // none for the fourth byte
                    e->pairWeight[8 * at + 4 * half + lane] = static_cast<short>(lane < 3 ? e->weight[tap] : 0);
            }
        }
    return 0;
}

int BuildEvenTaps(const AxisTaps &t, int newSize, EvenTaps *e) {
    int n = 1;
    for (int d = 0; d < newSize; d++) n = std::max(n, t.count[d]);
    e->count = n;
    e->source = static_cast<int *>(std::malloc(sizeof(int) * static_cast<std::size_t>(newSize) * n));
    e->weight = static_cast<int *>(std::malloc(sizeof(int) * static_cast<std::size_t>(newSize) * n));
    if (!e->source || !e->weight) return 3;
    for (int d = 0; d < newSize; d++)
        for (int k = 0; k < n; k++) {
            const std::size_t at = static_cast<std::size_t>(d) * n + k;
            e->source[at] = t.first[d] + (k < t.count[d] ? k : 0);
            e->weight[at] = k < t.count[d] ? t.weight[static_cast<std::size_t>(d) * t.maxCount + k] : 0;
        }
    return 0;
}

// The channel sums of a row averaged across: for each new pixel four 16-bit
// values, blue, green, red and 0, each the sum of weight * channel over the
// pixel's taps, at most 255 * 256.
//
// Across, new pixels x0 <= x < x1 from one old row of colour words.
void AcrossScalar(const unsigned *from, const EvenTaps &taps, int x0, int x1, unsigned short *sums) {
    const int n = taps.count;
    for (int x = x0; x < x1; x++) {
        unsigned sum[3] = {0, 0, 0};
        for (int k = 0; k < n; k++) {
            const std::size_t at = static_cast<std::size_t>(x) * n + k;
            const unsigned c = from[taps.source[at]], w = static_cast<unsigned>(taps.weight[at]);
            for (int ch = 0; ch < 3; ch++) sum[ch] += ((c >> (8 * ch)) & 0xFFu) * w;
        }
        for (int ch = 0; ch < 3; ch++) sums[4 * static_cast<std::size_t>(x) + ch] = static_cast<unsigned short>(sum[ch]);
        sums[4 * static_cast<std::size_t>(x) + 3] = 0;
    }
}

// Down, new pixels x0 <= x < x1 of a new row from the sums of its n old rows,
// rounded as the definition: (sum of weight products + 32768) / 65536.
void DownScalar(unsigned short *const *rows, const int *weight, int n, int x0, int x1, unsigned *out) {
    for (int x = x0; x < x1; x++) {
        unsigned color = 0;
        for (int ch = 2; ch >= 0; ch--) {
            unsigned sum = 32768;
            for (int k = 0; k < n; k++) sum += rows[k][4 * static_cast<std::size_t>(x) + ch] * static_cast<unsigned>(weight[k]);
            color = (color << 8) | (sum >> 16);
        }
        out[x] = color;
    }
}

// Down first, for fewer new rows than old: the sums of one new row's n old
// rows (colour words), old pixels x0 <= x < x1, in the same four 16-bit
// lanes (sums holds 4 * oldWidth).
void DownSumsScalar(const unsigned *const *from, const int *weight, int n, int x0, int x1, unsigned short *sums) {
    for (int x = x0; x < x1; x++)
        for (int ch = 0; ch < 4; ch++) {
            unsigned sum = 0;
            for (int k = 0; ch < 3 && k < n; k++) sum += ((from[k][x] >> (8 * ch)) & 0xFFu) * static_cast<unsigned>(weight[k]);
            sums[4 * static_cast<std::size_t>(x) + ch] = static_cast<unsigned short>(sum);
        }
}

// Then across, new pixels x0 <= x < x1 from those sums, rounded as the
// definition.
void AcrossSumsScalar(const unsigned short *sums, const EvenTaps &taps, int x0, int x1, unsigned *out) {
    const int n = taps.count;
    for (int x = x0; x < x1; x++) {
        unsigned color = 0;
        for (int ch = 2; ch >= 0; ch--) {
            unsigned sum = 32768;
            for (int k = 0; k < n; k++) {
                const std::size_t at = static_cast<std::size_t>(x) * n + k;
                sum += sums[4 * static_cast<std::size_t>(taps.source[at]) + ch] * static_cast<unsigned>(taps.weight[at]);
            }
            color = (color << 8) | (sum >> 16);
        }
        out[x] = color;
    }
}

void DownSumsRow(const unsigned *const *from, const int *weight, int n, int oldWidth, unsigned short *sums) {
    int done = 0;
#ifdef IMAGEOPS_SSE2
    done = DownSumsQuadsSse2(from, weight, n, oldWidth, sums);
#endif
    DownSumsScalar(from, weight, n, done, oldWidth, sums);
}

void AcrossSumsRow(const unsigned short *sums, const EvenTaps &taps, int newWidth, unsigned *out) {
    int done = 0;
#ifdef IMAGEOPS_SSE2
    AcrossSumsPairsSse2(sums, taps, newWidth / 2, out);
    done = newWidth / 2 * 2;
#endif
    AcrossSumsScalar(sums, taps, done, newWidth, out);
}

void AverageAcrossRow(const unsigned *from, const EvenTaps &taps, int newWidth, unsigned short *sums) {
    int done = 0;
#ifdef IMAGEOPS_SSE2
    AcrossPairsSse2(from, taps, newWidth / 2, sums);
    done = newWidth / 2 * 2;
#endif
    AcrossScalar(from, taps, done, newWidth, sums);
}

void AverageDownRow(unsigned short *const *rows, const int *weight, int n, int newWidth, unsigned *out) {
    int done = 0;
#ifdef IMAGEOPS_SSE2
    if (weight[0] == 256) {
        DownOneRowSse2(rows[0], newWidth / 4, out);
        done = newWidth / 4 * 4;
    } else {
        done = DownPairsSse2(rows, weight, n, newWidth / 2, out);
    }
#endif
    DownScalar(rows, weight, n, done, newWidth, out);
}

// The work memory of the fast averaging: both axes' taps, a ring of old
// rows averaged across (old row s in place s % ring), the rows of the
// current new row's taps, the row of colour words of an 8-bit old row or
// new row.
struct AverageWork {
    AxisTaps across, down;
    EvenTaps evenAcross, evenDown;
    unsigned short *ring;
    int *ringRow;
    unsigned short **rows;
    unsigned *words;
    unsigned short *downSums;  // 4 * old width, when down goes first
    unsigned *downWords;       // taps * old width, when down goes first in an 8-bit image
    NearestEntry *nearest;
};

void FreeAverageWork(AverageWork *w) {
    FreeTaps(&w->across);
    FreeTaps(&w->down);
    FreeEvenTaps(&w->evenAcross);
    FreeEvenTaps(&w->evenDown);
    std::free(w->ring);
    std::free(w->ringRow);
    std::free(w->rows);
    std::free(w->words);
    std::free(w->downSums);
    std::free(w->downWords);
    std::free(w->nearest);
}

// Whether a new row sums its old rows down first (fewer new rows than old,
// and few enough old rows per new row to take together).
bool DownFirst(int oldHeight, int newHeight, int taps) { return oldHeight > newHeight && taps <= 64; }

int ReserveAverageWork(AverageWork *w, int oldWidth, int oldHeight, int newWidth, int newHeight, int bits) {
    if (BuildTaps(oldWidth, newWidth, &w->across) || BuildTaps(oldHeight, newHeight, &w->down)) return 3;
    if (BuildEvenTaps(w->across, newWidth, &w->evenAcross) || BuildEvenTaps(w->down, newHeight, &w->evenDown)) return 3;
    if (BuildPairTaps(&w->evenAcross, oldWidth, newWidth)) return 3;
    const std::size_t ring = static_cast<std::size_t>(w->evenDown.count);
    w->ring = static_cast<unsigned short *>(std::malloc(sizeof(unsigned short) * 4 * ring * newWidth));
    w->ringRow = static_cast<int *>(std::malloc(sizeof(int) * ring));
    w->rows = static_cast<unsigned short **>(std::malloc(sizeof(unsigned short *) * ring));
    w->words = static_cast<unsigned *>(std::malloc(sizeof(unsigned) * static_cast<std::size_t>(std::max(oldWidth, newWidth))));
    if (bits == 8) w->nearest = static_cast<NearestEntry *>(std::calloc(1, sizeof(NearestEntry)));
    // Down first takes the old rows of a new row together: at most 64 (a
    // shrink to less than a 62nd goes across first).
    const bool downFirst = DownFirst(oldHeight, newHeight, w->evenDown.count);
    if (downFirst) {
        w->downSums = static_cast<unsigned short *>(std::malloc(sizeof(unsigned short) * 4 * static_cast<std::size_t>(oldWidth)));
        if (bits == 8)
            w->downWords = static_cast<unsigned *>(std::malloc(sizeof(unsigned) * ring * static_cast<std::size_t>(oldWidth)));
    }
    if (!w->ring || !w->ringRow || !w->rows || !w->words || (bits == 8 && !w->nearest) ||
        (downFirst && (!w->downSums || (bits == 8 && !w->downWords))))
        return 3;
    for (std::size_t i = 0; i < ring; i++) w->ringRow[i] = -1;
    return 0;
}

// The channel sums of old row s, from the ring or averaged across into it.
unsigned short *AcrossRow(AverageWork *w, const void *old, int s, int oldWidth, int newWidth, int bits,
                          const int *palette) {
    const int place = s % w->evenDown.count;
    unsigned short *row = w->ring + static_cast<std::size_t>(place) * 4 * newWidth;
    if (w->ringRow[place] == s) return row;
    const unsigned *from;
    if (bits == 32) {
        from = static_cast<const unsigned *>(old) + static_cast<std::size_t>(s) * oldWidth;
    } else {
        const unsigned char *bytes = static_cast<const unsigned char *>(old) + static_cast<std::size_t>(s) * oldWidth;
        for (int x = 0; x < oldWidth; x++) w->words[x] = static_cast<unsigned>(palette[bytes[x]]);
        from = w->words;
    }
    AverageAcrossRow(from, w->evenAcross, newWidth, row);
    w->ringRow[place] = s;
    return row;
}

// One new row, across first: the old rows from the ring, then down.
void AcrossThenDown(AverageWork *w, const void *old, int y, int oldWidth, int newWidth, int bits, const int *palette,
                    unsigned *out) {
    const int n = w->evenDown.count;
    for (int k = 0; k < n; k++)
        w->rows[k] = AcrossRow(w, old, w->evenDown.source[static_cast<std::size_t>(y) * n + k], oldWidth, newWidth, bits,
                               palette);
    AverageDownRow(w->rows, w->evenDown.weight + static_cast<std::size_t>(y) * n, n, newWidth, out);
}

// One new row, down first: its old rows summed at the old width, then
// across (fewer pixels to gather across than old rows would give).  An
// 8-bit image's old rows go through its table into downWords first.
void DownThenAcross(AverageWork *w, const void *old, int y, int oldWidth, int newWidth, int bits, const int *palette,
                    unsigned *out) {
    const int n = w->evenDown.count;
    const unsigned *from[64];
    int weight[64], used = 0;
    for (int k = 0; k < n && k < 64; k++) {
        const std::size_t at = static_cast<std::size_t>(y) * n + k;
        if (w->evenDown.weight[at] == 0 && !(k == n - 1 && used == 0)) continue;  // adds nothing
        const std::size_t s = static_cast<std::size_t>(w->evenDown.source[at]);
        if (bits == 32) {
            from[used] = static_cast<const unsigned *>(old) + s * oldWidth;
        } else {
            unsigned *words = w->downWords + static_cast<std::size_t>(used) * oldWidth;
            const unsigned char *bytes = static_cast<const unsigned char *>(old) + s * oldWidth;
            for (int x = 0; x < oldWidth; x++) words[x] = static_cast<unsigned>(palette[bytes[x]]);
            from[used] = words;
        }
        weight[used++] = w->evenDown.weight[at];
    }
    DownSumsRow(from, weight, used, oldWidth, w->downSums);
    AcrossSumsRow(w->downSums, w->evenAcross, newWidth, out);
}

// The rows of an averaged image: a new row with the same old rows and
// weights as the one above it is a copy of it; any other is made by
// `makeRow` as colour words (into the image, or for an 8-bit image into
// `words`, then mapped to the nearest table entries).
template <typename MakeRow>
void FillAveragedRows(int index, const AxisTaps &down, unsigned *words, NearestEntry *nearest, MakeRow makeRow) {
    const ImageSlot &slot = ZUL_ImageSlots[index];
    const int newWidth = slot.width;
    const std::size_t stride8 = Stride8(newWidth);
    for (int y = 0; y < slot.height; y++) {
        if (y > 0 && SameTaps(down, y, y - 1)) {
            if (slot.bits == 32)
                std::memcpy(ZUL_Pixels32[index] + static_cast<std::size_t>(y) * newWidth,
                            ZUL_Pixels32[index] + static_cast<std::size_t>(y - 1) * newWidth, 4 * static_cast<std::size_t>(newWidth));
            else
                std::memcpy(ZUL_Pixels8[index] + y * stride8, ZUL_Pixels8[index] + (y - 1) * stride8, static_cast<std::size_t>(newWidth));
            continue;
        }
        unsigned *out = slot.bits == 32 ? ZUL_Pixels32[index] + static_cast<std::size_t>(y) * newWidth : words;
        makeRow(y, out);
        if (slot.bits == 8) {
            unsigned char *to = ZUL_Pixels8[index] + y * stride8;
            for (int x = 0; x < newWidth; x++) to[x] = NearestIndex(nearest, words[x]);
        }
    }
}

// Averaging, fast: each old row is averaged across once (into the ring),
// then each new row averages its old rows' sums down.  The same sums of
// weight products as the definition, so the same results.
int FillAveragedSse2(int index, const void *old, int oldWidth, int oldHeight, const int *palette) {
    const ImageSlot &slot = ZUL_ImageSlots[index];
    const int newWidth = slot.width, newHeight = slot.height, bits = slot.bits;
    AverageWork w = {};
    const int result = ReserveAverageWork(&w, oldWidth, oldHeight, newWidth, newHeight, bits);
    if (result == 0) {
        if (w.nearest) w.nearest->palette = palette;
        const bool downFirst = DownFirst(oldHeight, newHeight, w.evenDown.count);
        FillAveragedRows(index, w.down, w.words, w.nearest, [&](int y, unsigned *out) {
            if (downFirst)
                DownThenAcross(&w, old, y, oldWidth, newWidth, bits, palette, out);
            else
                AcrossThenDown(&w, old, y, oldWidth, newWidth, bits, palette, out);
        });
    }
    FreeAverageWork(&w);
    return result;
}

// Each plane of a planar copy: whole blocks of 32 pixels, and a window's
// reach past the last pixel.
std::size_t PlaneBytes(int width, int height) {
    return (static_cast<std::size_t>(width) * static_cast<std::size_t>(height) + 31) / 32 * 32 + 32;
}

#ifdef IMAGEOPS_PLANAR
// Averaging with the planar loops, from the old image as three planes of its
// colours' bytes (PlanarCopy): the across taps as window shuffles
// (WindowTaps).  Each old row a new row needs is averaged across once, into
// a ring of planar sums; each new row then averages its old rows' sums down.
// ScalingReadsPlanes says which scalings these loops take.

// Whether new pixels of one axis, `group` at a time, find their old pixels
// within 16 of the group's first.
bool AxisFitsWindows(int oldSize, int newSize, int group) {
    for (long long first = 0; first < newSize; first += group) {
        const long long end = std::min<long long>(first + group, newSize);
        if ((end * oldSize - 1) / newSize - first * oldSize / newSize > 15) return false;
    }
    return true;
}

// The most old pixels of one axis that a new pixel covers.
int MostTaps(int oldSize, int newSize) {
    long long most = 1;
    for (long long d = 0; d < newSize; d++)
        most = std::max(most, ((d + 1) * oldSize - 1) / newSize - d * oldSize / newSize + 1);
    return static_cast<int>(std::min<long long>(most, 0x7FFFFFFF));
}

void FreeWindowTaps(WindowTaps *t) {
    std::free(t->start);
    std::free(t->mask);
    std::free(t->weight);
}

// The window taps of axis taps t (AxisFitsWindows holds); 1 should a group's
// old pixels lie outside its window after all, 3 when memory runs out.
// Taps missing or past the new size are the window's first pixel at weight 0.
int BuildWindowTaps(const AxisTaps &t, int oldSize, int newSize, WindowTaps *w) {
    int n = 1;
    for (int d = 0; d < newSize; d++) n = std::max(n, t.count[d]);
    w->steps = (n + 1) / 2;
    w->groups = ((newSize + 7) / 8 + 1) / 2 * 2;
    const std::size_t bytes = 16 * static_cast<std::size_t>(w->steps) * w->groups;
    w->start = static_cast<int *>(std::malloc(sizeof(int) * static_cast<std::size_t>(w->groups)));
    w->mask = static_cast<unsigned char *>(std::calloc(bytes, 1));
    w->weight = static_cast<unsigned char *>(std::calloc(bytes, 1));
    if (!w->start || !w->mask || !w->weight) return 3;
    w->shared = AxisFitsWindows(oldSize, newSize, 16);
    for (int g = 0; g < w->groups; g++) {
        const int first = 8 * g, lead = w->shared ? 8 * (g & ~1) : first;
        const int start = lead < newSize ? t.first[lead] : (g > 0 ? w->start[g - 1] : 0);
        w->start[g] = start;
        for (int d = first; d < first + 8 && d < newSize; d++) {
            const int *weight = t.weight + static_cast<std::size_t>(d) * t.maxCount;
            int whole = -1;  // the tap of weight 256, when there is one
            for (int k = 0; k < t.count[d]; k++)
                if (weight[k] == 256) whole = k;
            const int taps = whole >= 0 ? 2 : t.count[d];
            for (int k = 0; k < taps; k++) {
                const int place = t.first[d] + (whole >= 0 ? whole : k) - start;
                if (place < 0 || place > 15) return 1;
                const std::size_t at = 16 * (static_cast<std::size_t>(k / 2) * w->groups + g) + 2 * (d - first) + k % 2;
                w->mask[at] = static_cast<unsigned char>(place);
                w->weight[at] = static_cast<unsigned char>(whole >= 0 ? 128 : weight[k]);
            }
        }
    }
    return 0;
}

// The planar loops of one register width.
struct PlanarLoops {
    void (*split)(const unsigned *from, int blocks, unsigned char *blue, unsigned char *green, unsigned char *red);
    void (*across)(const unsigned char *const *planes, const WindowTaps &taps, short *const *sums);
    void (*down)(const short *const *rows, const int *weight, int steps, std::size_t stride, int blocks, unsigned *out);
};

const PlanarLoops &LoopsOfLevel() {
    static const PlanarLoops avx2 = {SplitPlanesAvx2, AcrossWindowsAvx2, DownPlanesAvx2};
    static const PlanarLoops ssse3 = {SplitPlanesSsse3, AcrossWindowsSsse3, DownPlanesSsse3};
    return AveragingLoopLevel == AVERAGING_LOOPS_AVX2 ? avx2 : ssse3;
}

struct WindowWork {
    const PlanarLoops *loops;
    AxisTaps across, down;
    WindowTaps window;
    const unsigned char *planes;  // the old image's, planeBytes apart
    std::size_t planeBytes;
    short *ring;                  // old row s at place s % ringSize: three planes of stride sums
    std::size_t stride;
    int *ringRow;
    int ringSize;
    unsigned *words;              // an 8-bit image's new row as colours
    NearestEntry *nearest;
};

void FreeWindowWork(WindowWork *w) {
    FreeTaps(&w->across);
    FreeTaps(&w->down);
    FreeWindowTaps(&w->window);
    std::free(w->ring);
    std::free(w->ringRow);
    std::free(w->words);
    std::free(w->nearest);
}

int ReserveWindowWork(WindowWork *w, int oldWidth, int oldHeight, int newWidth, int newHeight, int bits) {
    if (BuildTaps(oldWidth, newWidth, &w->across) || BuildTaps(oldHeight, newHeight, &w->down)) return 3;
    const int built = BuildWindowTaps(w->across, oldWidth, newWidth, &w->window);
    if (built != 0) return built;
    w->ringSize = MostTaps(oldHeight, newHeight);
    // A block of 16 read from any new pixel stays inside the row.
    w->stride = 8 * static_cast<std::size_t>(w->window.groups) + 16;
    w->ring = static_cast<short *>(std::calloc(3 * w->stride * w->ringSize, sizeof(short)));
    w->ringRow = static_cast<int *>(std::malloc(sizeof(int) * static_cast<std::size_t>(w->ringSize)));
    if (bits == 8) {
        w->words = static_cast<unsigned *>(std::malloc(sizeof(unsigned) * static_cast<std::size_t>(newWidth)));
        w->nearest = static_cast<NearestEntry *>(std::calloc(1, sizeof(NearestEntry)));
    }
    if (!w->ring || !w->ringRow || (bits == 8 && (!w->words || !w->nearest))) return 3;
    for (int i = 0; i < w->ringSize; i++) w->ringRow[i] = -1;
    return 0;
}

// The planar sums of old row s, from the ring or averaged across into it.
const short *WindowAcrossRow(WindowWork *w, int s, int oldWidth) {
    const int place = s % w->ringSize;
    short *row = w->ring + static_cast<std::size_t>(place) * 3 * w->stride;
    if (w->ringRow[place] == s) return row;
    const std::size_t at = static_cast<std::size_t>(s) * oldWidth;
    const unsigned char *planes[3] = {w->planes + at, w->planes + w->planeBytes + at, w->planes + 2 * w->planeBytes + at};
    short *sums[3] = {row, row + w->stride, row + 2 * w->stride};
    w->loops->across(planes, w->window, sums);
    w->ringRow[place] = s;
    return row;
}

// New pixels x to x + count (at most 16) of a row, through a copy.
void DownCopiedBlock(const PlanarLoops &loops, const short *const *rows, const int *weight, int used, std::size_t stride,
                     int x, int count, unsigned *out) {
    const short *from[17];
    for (int k = 0; k < used; k++) from[k] = rows[k] + x;
    unsigned block[16];
    loops.down(from, weight, used / 2, stride, 1, block);
    std::memcpy(out, block, sizeof(unsigned) * static_cast<std::size_t>(count));
}

// New row y from the old rows of non-zero weight, in pairs (an odd last one
// again at weight 0); the last part block through a copy.
void WindowDownRow(WindowWork *w, int y, int oldWidth, int newWidth, unsigned *out) {
    const short *rows[17];
    int weight[17], used = 0;
    const int *wy = w->down.weight + static_cast<std::size_t>(y) * w->down.maxCount;
    for (int k = 0; k < w->down.count[y]; k++) {
        if (wy[k] == 0) continue;
        rows[used] = WindowAcrossRow(w, w->down.first[y] + k, oldWidth);
        weight[used++] = wy[k];
    }
    if (used % 2) {
        rows[used] = rows[used - 1];
        weight[used++] = 0;
    }
    const int blocks = newWidth / 16, done = 16 * blocks;
    w->loops->down(rows, weight, used / 2, w->stride, blocks, out);
    if (done < newWidth) DownCopiedBlock(*w->loops, rows, weight, used, w->stride, done, newWidth - done, out + done);
}

int FillAveragedFromPlanes(int index, const unsigned char *planes, int oldWidth, int oldHeight, const int *palette) {
    const ImageSlot &slot = ZUL_ImageSlots[index];
    const int newWidth = slot.width;
    WindowWork w = {};
    w.loops = &LoopsOfLevel();
    w.planes = planes;
    w.planeBytes = PlaneBytes(oldWidth, oldHeight);
    const int result = ReserveWindowWork(&w, oldWidth, oldHeight, newWidth, slot.height, slot.bits);
    if (result == 0) {
        if (w.nearest) w.nearest->palette = palette;
        FillAveragedRows(index, w.down, w.words, w.nearest,
                         [&](int y, unsigned *out) { WindowDownRow(&w, y, oldWidth, newWidth, out); });
    }
    FreeWindowWork(&w);
    return result;
}

// Colour words into the planes from place `at` on, the last part block
// through a copy (its whole block written: the planes have room).
void SplitRun(const unsigned *from, std::size_t count, unsigned char *planes, std::size_t planeBytes, std::size_t at) {
    const PlanarLoops &loops = LoopsOfLevel();
    const std::size_t blocks = count / 32, done = 32 * blocks;
    for (std::size_t b = 0; b < blocks; b += 0x10000) {
        const int now = static_cast<int>(std::min<std::size_t>(blocks - b, 0x10000));
        const std::size_t to = at + 32 * b;
        loops.split(from + 32 * b, now, planes + to, planes + planeBytes + to, planes + 2 * planeBytes + to);
    }
    if (done == count) return;
    unsigned tail[32] = {};
    std::memcpy(tail, from + done, sizeof(unsigned) * (count - done));
    loops.split(tail, 1, planes + at + done, planes + planeBytes + at + done, planes + 2 * planeBytes + at + done);
}

// The planar copy of width x height pixels, rows `rowPixels` apart: 32-bit
// colour words, or 8-bit indexes into palette.  Rows go in order, so the
// whole last block of a row lands where the next row then writes.
int SplitIntoPlanes(const void *pixels, int bits, int width, int height, std::size_t rowPixels, const int *palette,
                    unsigned char *planes) {
    const std::size_t planeBytes = PlaneBytes(width, height), used = static_cast<std::size_t>(width) * height;
    for (int p = 0; p < 3; p++) std::memset(planes + p * planeBytes + used, 0x80, planeBytes - used);  // read at weight 0
    if (bits == 32 && rowPixels == static_cast<std::size_t>(width)) {
        SplitRun(static_cast<const unsigned *>(pixels), static_cast<std::size_t>(width) * height, planes, planeBytes, 0);
        return 0;
    }
    unsigned *words = static_cast<unsigned *>(std::malloc(sizeof(unsigned) * static_cast<std::size_t>(width)));
    if (!words) return 3;
    for (int y = 0; y < height; y++) {
        const std::size_t row = static_cast<std::size_t>(y) * rowPixels;
        for (int x = 0; x < width; x++)
            words[x] = bits == 32 ? static_cast<const unsigned *>(pixels)[row + x]
                                  : static_cast<unsigned>(palette[static_cast<const unsigned char *>(pixels)[row + x]]);
        SplitRun(words, static_cast<std::size_t>(width), planes, planeBytes, static_cast<std::size_t>(y) * width);
    }
    std::free(words);
    return 0;
}

// Averaging from a packed copy on the planar loops: the copy split first.
int FillAveragedByWindows(int index, const void *old, int oldWidth, int oldHeight, const int *palette) {
    unsigned char *planes = static_cast<unsigned char *>(std::malloc(3 * PlaneBytes(oldWidth, oldHeight)));
    int result = planes ? 0 : 3;
    if (result == 0)
        result = SplitIntoPlanes(old, ZUL_ImageSlots[index].bits, oldWidth, oldHeight, static_cast<std::size_t>(oldWidth),
                                 palette, planes);
    if (result == 0) result = FillAveragedFromPlanes(index, planes, oldWidth, oldHeight, palette);
    std::free(planes);
    return result;
}
#endif

int FillAveraged(int index, const void *old, int oldWidth, int oldHeight, const int *palette) {
    const ImageSlot &slot = ZUL_ImageSlots[index];
#ifdef IMAGEOPS_PLANAR
    if (ScalingReadsPlanes(oldWidth, oldHeight, slot.width, slot.height, 1))
        return FillAveragedByWindows(index, old, oldWidth, oldHeight, palette);
#endif
    return FillAveragedSse2(index, old, oldWidth, oldHeight, palette);
}

}  // namespace

int AveragingLoopLevel = -1;

int AveragingBestLoopLevel() {
#ifdef IMAGEOPS_PLANAR
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) return AVERAGING_LOOPS_AVX2;
    if (__builtin_cpu_supports("ssse3")) return AVERAGING_LOOPS_SSSE3;
#endif
    return AVERAGING_LOOPS_SSE2;
}

bool ScalingReadsPlanes(int oldWidth, int oldHeight, int newWidth, int newHeight, int averaging) {
#ifdef IMAGEOPS_PLANAR
    if (AveragingLoopLevel < 0) AveragingLoopLevel = AveragingBestLoopLevel();
    return averaging && AveragingLoopLevel >= AVERAGING_LOOPS_SSSE3 && AxisFitsWindows(oldWidth, newWidth, 8) &&
           MostTaps(oldHeight, newHeight) <= 16;
#else
    return false;
#endif
}

std::size_t ScalingCopyBytes(int index, int newWidth, int newHeight, int averaging) {
    if (!LiveSlot(index)) return 0;
    const ImageSlot &slot = ZUL_ImageSlots[index];
    if (ScalingReadsPlanes(slot.width, slot.height, newWidth, newHeight, averaging)) return 3 * PlaneBytes(slot.width, slot.height);
    return static_cast<std::size_t>(slot.width) * static_cast<std::size_t>(slot.height) * (slot.bits == 32 ? 4 : 1);
}

int CopyForScaling(int index, int newWidth, int newHeight, int averaging, const int *palette, void *copy) {
    if (!LiveSlot(index) || copy == nullptr) return 1;
    const ImageSlot &slot = ZUL_ImageSlots[index];
#ifdef IMAGEOPS_PLANAR
    if (ScalingReadsPlanes(slot.width, slot.height, newWidth, newHeight, averaging)) {
        if (slot.bits == 8 && palette == nullptr) return 1;
        const void *pixels = slot.bits == 32 ? static_cast<const void *>(ZUL_Pixels32[index]) : ZUL_Pixels8[index];
        const std::size_t rowPixels = slot.bits == 32 ? static_cast<std::size_t>(slot.width) : Stride8(slot.width);
        return SplitIntoPlanes(pixels, slot.bits, slot.width, slot.height, rowPixels, palette, static_cast<unsigned char *>(copy));
    }
#endif
    return CopyWholeImage(index, copy);
}

int FillScaledFromCopy(int index, const void *copy, int oldWidth, int oldHeight, int averaging, const int *palette) {
    if (!LiveSlot(index) || copy == nullptr || oldWidth <= 0 || oldHeight <= 0) return 1;
    const ImageSlot &slot = ZUL_ImageSlots[index];
    if (slot.bits == 8 && averaging && palette == nullptr) return 1;
#ifdef IMAGEOPS_PLANAR
    if (ScalingReadsPlanes(oldWidth, oldHeight, slot.width, slot.height, averaging))
        return FillAveragedFromPlanes(index, static_cast<const unsigned char *>(copy), oldWidth, oldHeight, palette);
#endif
    return FillScaled(index, copy, oldWidth, oldHeight, averaging, palette);
}

int FillScaled(int index, const void *oldPixels, int oldWidth, int oldHeight, int averaging, const int *palette) {
    if (!LiveSlot(index) || oldPixels == nullptr || oldWidth <= 0 || oldHeight <= 0) return 1;
    if (ZUL_ImageSlots[index].bits == 8 && averaging && palette == nullptr) return 1;
    if (averaging) return FillAveraged(index, oldPixels, oldWidth, oldHeight, palette);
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
