// The test patterns: colour ramps, the HSV sweep, the three chroma planes
// and the grey ramps.
#include "tools/patterns.h"
#include <cmath>
#include "tools/tools.h"

namespace {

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
