// Integer colour models: HSV and the luminance/chroma sets YCrCb, Yuv, YIQ.
//
// Coefficients are scaled by 65536 with 32768 added, then divided by 65536
// with C++ integer division, which truncates toward zero.  That is what the
// pixel report and the test patterns expect: a shift right by 16 would round
// negative chroma values down instead and must not replace the division.
#include "tools/tools.h"

namespace {

inline int RedOf(int color) { return (color >> 16) & 0xFF; }
inline int GreenOf(int color) { return (color >> 8) & 0xFF; }
inline int BlueOf(int color) { return color & 0xFF; }

// (kr*R + kg*G + kb*B + 32768) / 65536, truncating toward zero.  The largest
// numerator is below 2^24, far inside an int.
inline int Scaled(int color, int kr, int kg, int kb) {
    return (kr * RedOf(color) + kg * GreenOf(color) + kb * BlueOf(color) + 32768) / 65536;
}

}  // namespace

void RgbToHsv(int color, int *hue, int *saturation, int *value) {
    int r = RedOf(color), g = GreenOf(color), b = BlueOf(color);
    int max = r, min = r;
    if (g > max) max = g;
    if (b > max) max = b;
    if (g < min) min = g;
    if (b < min) min = b;
    int d = max - min;
    *value = max;
    *saturation = d;
    if (d == 0) {
        *hue = 0;
        return;
    }
    // Six sectors tested in order, so ties go to the earlier one: yellow is
    // 60 by the first, magenta 300 by the fifth, red never 360.
    if (max == r && min == b)
        *hue = (g - b) * 60 / d;
    else if (max == g && min == b)
        *hue = (g - r) * 60 / d + 60;
    else if (max == g && min == r)
        *hue = (b - r) * 60 / d + 120;
    else if (max == b && min == r)
        *hue = (b - g) * 60 / d + 180;
    else if (max == b && min == g)
        *hue = (r - g) * 60 / d + 240;
    else
        *hue = (r - b) * 60 / d + 300;  // max == r, min == g
}

int HueOf(int color) {
    int h, s, v;
    RgbToHsv(color, &h, &s, &v);
    return h;
}

int SaturationOf(int color) {
    int h, s, v;
    RgbToHsv(color, &h, &s, &v);
    return s;
}

int ValueOf(int color) {
    int h, s, v;
    RgbToHsv(color, &h, &s, &v);
    return v;
}

int HsvToRgb(int value, int saturation, int hue) {
    // Products in 64 bits so that values outside V, S 0..255 and H 0..359,
    // which the framework never passes, give wrapped results rather than
    // undefined behaviour; nothing is clamped.
    long long v = value, h = hue;
    long long m = v - saturation;
    if (m < 0) m = 0;
    long long d = v - m;
    long long r, g, b;
    if (h < 60) {
        r = v; g = m + d * h / 60; b = m;
    } else if (h < 120) {
        r = m + d * (120 - h) / 60; g = v; b = m;
    } else if (h < 180) {
        r = m; g = v; b = m + d * (h - 120) / 60;
    } else if (h < 240) {
        r = m; g = m + d * (240 - h) / 60; b = v;
    } else if (h < 300) {
        r = m + d * (h - 240) / 60; g = m; b = v;
    } else {
        r = v; g = m; b = m + d * (360 - h) / 60;
    }
    unsigned long long word = static_cast<unsigned long long>(r) * 65536u +
                              static_cast<unsigned long long>(g) * 256u +
                              static_cast<unsigned long long>(b);
    return static_cast<int>(static_cast<unsigned>(word));
}

int LumaY(int color) { return Scaled(color, 19595, 38470, 7471); }
int ChromaCr(int color) { return Scaled(color, 32768, -27460, -5308); }
int ChromaCb(int color) { return Scaled(color, -11076, -21692, 32768); }
int ChromaU(int color) { return Scaled(color, -9634, -18940, 28574); }
int ChromaV(int color) { return Scaled(color, 40305, -33751, -6554); }
int ChromaI(int color) { return Scaled(color, 39053, -18022, -21037); }
int ChromaQ(int color) { return Scaled(color, 13533, -32565, 19032); }
