// Test patterns, inversion, flips and rotation on the image tables.
#include "tools/imageops.h"
#include <algorithm>
#include <cmath>
#include <cstddef>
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
const int kTile = 32;

template <typename Pixel>
void RotateTiles(Pixel *dst, std::size_t dstStride, const Pixel *src, int oldWidth, int oldHeight, bool clockwise,
                 Pixel mask) {
    const int newWidth = oldHeight, newHeight = oldWidth;
    for (int ty = 0; ty < newHeight; ty += kTile)
        for (int tx = 0; tx < newWidth; tx += kTile) {
            const int yEnd = std::min(ty + kTile, newHeight), xEnd = std::min(tx + kTile, newWidth);
            for (int y = ty; y < yEnd; y++) {
                Pixel *out = dst + static_cast<std::size_t>(y) * dstStride;
                for (int x = tx; x < xEnd; x++) {
                    const std::size_t from =
                        clockwise ? static_cast<std::size_t>(oldHeight - 1 - x) * oldWidth + y
                                  : static_cast<std::size_t>(x) * oldWidth + (oldWidth - 1 - y);
                    out[x] = static_cast<Pixel>(src[from] & mask);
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

int ScaledSize(int size, int permille) {
    const long long scaled = (static_cast<long long>(size) * permille + 500) / 1000;
    if (scaled < 1) return 1;
    return scaled > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(scaled);
}
