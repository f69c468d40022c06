// Test patterns, inversion, flips and rotation on the image tables.
#include "tools/imageops.h"
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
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

// Tiles keep both the rows read and the rows written in the cache.
const int kTile = 128;

template <typename Pixel>
void RotateTiles(Pixel *dst, std::size_t dstStride, const Pixel *src, int oldWidth, int oldHeight, bool clockwise,
                 Pixel mask) {
    // Old row r becomes new column (clockwise: oldHeight - 1 - r, read from
    // the top; counter-clockwise: r, read from the bottom).  Each tile reads
    // kTile old rows along and writes kTile new rows.
    for (int r0 = 0; r0 < oldHeight; r0 += kTile)
        for (int c0 = 0; c0 < oldWidth; c0 += kTile) {
            const int rEnd = std::min(r0 + kTile, oldHeight), cEnd = std::min(c0 + kTile, oldWidth);
            for (int r = r0; r < rEnd; r++) {
                const Pixel *row = src + static_cast<std::size_t>(r) * oldWidth;
                if (clockwise) {
                    Pixel *out = dst + (oldHeight - 1 - r);
                    for (int c = c0; c < cEnd; c++) out[static_cast<std::size_t>(c) * dstStride] = static_cast<Pixel>(row[c] & mask);
                } else {
                    Pixel *out = dst + r;
                    for (int c = c0; c < cEnd; c++)
                        out[static_cast<std::size_t>(oldWidth - 1 - c) * dstStride] = static_cast<Pixel>(row[c] & mask);
                }
            }
        }
}

}  // namespace

int FillRotated(int index, const void *oldPixels, int oldWidth, int oldHeight, int clockwise) {
    if (!LiveSlot(index) || oldPixels == nullptr) return 1;
    const ImageSlot &slot = ZUL_ImageSlots[index];
    if (slot.width != oldHeight || slot.height != oldWidth) return 1;
    if (slot.bits == 32)
        RotateTiles(ZUL_Pixels32[index], static_cast<std::size_t>(slot.width),
                    static_cast<const unsigned int *>(oldPixels), oldWidth, oldHeight, clockwise != 0, 0x00FFFFFFu);
    else
        RotateTiles(ZUL_Pixels8[index], Stride8(slot.width), static_cast<const unsigned char *>(oldPixels), oldWidth,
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

// Nearest: the old pixel under the centre of each new one.
int FillNearest(int index, const void *old, int oldWidth, int oldHeight) {
    const ImageSlot &slot = ZUL_ImageSlots[index];
    int *columns = static_cast<int *>(std::malloc(sizeof(int) * static_cast<std::size_t>(slot.width)));
    if (!columns) return 3;
    for (int x = 0; x < slot.width; x++)
        columns[x] = static_cast<int>((2LL * x + 1) * oldWidth / (2LL * slot.width));
    for (int y = 0; y < slot.height; y++) {
        const std::size_t row = static_cast<std::size_t>((2LL * y + 1) * oldHeight / (2LL * slot.height)) * oldWidth;
        if (slot.bits == 32) {
            const unsigned *from = static_cast<const unsigned *>(old) + row;
            unsigned *to = ZUL_Pixels32[index] + static_cast<std::size_t>(y) * slot.width;
            for (int x = 0; x < slot.width; x++) to[x] = from[columns[x]] & 0x00FFFFFFu;
        } else {
            const unsigned char *from = static_cast<const unsigned char *>(old) + row;
            unsigned char *to = ZUL_Pixels8[index] + static_cast<std::size_t>(y) * Stride8(slot.width);
            for (int x = 0; x < slot.width; x++) to[x] = from[columns[x]];
        }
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
int FillAveraged(int index, const void *old, int oldWidth, int oldHeight, const int *palette) {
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
    if (averaging) return FillAveraged(index, oldPixels, oldWidth, oldHeight, palette);
    return FillNearest(index, oldPixels, oldWidth, oldHeight);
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
