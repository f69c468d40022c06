// Colour models: HSV both ways and the luminance/chroma formulas with their
// truncating division.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include "tools/tools.h"

namespace {

int Rgb(int r, int g, int b) { return (r << 16) | (g << 8) | b; }
int Red(int c) { return (c >> 16) & 0xFF; }
int Green(int c) { return (c >> 8) & 0xFF; }
int Blue(int c) { return c & 0xFF; }

TEST(ColourHsv, Examples) {
    struct Case {
        int r, g, b, h, s, v;
    };
    const Case cases[] = {
        {255, 0, 0, 0, 255, 255},     {255, 255, 0, 60, 255, 255}, {0, 255, 255, 180, 255, 255},
        {255, 0, 255, 300, 255, 255}, {10, 20, 30, 210, 20, 30},   {128, 128, 128, 0, 0, 128},
        {0, 0, 0, 0, 0, 0},           {255, 255, 255, 0, 0, 255},  {0, 255, 0, 120, 255, 255},
        {0, 0, 255, 240, 255, 255},   {200, 100, 100, 0, 100, 200},  // red with G = B: 0, not 360
        {255, 0, 1, 359, 255, 255},
    };
    for (const Case &c : cases) {
        int color = Rgb(c.r, c.g, c.b);
        int h = -1, s = -1, v = -1;
        RgbToHsv(color, &h, &s, &v);
        EXPECT_EQ(h, c.h) << c.r << "," << c.g << "," << c.b;
        EXPECT_EQ(s, c.s) << c.r << "," << c.g << "," << c.b;
        EXPECT_EQ(v, c.v) << c.r << "," << c.g << "," << c.b;
        EXPECT_EQ(HueOf(color), c.h);
        EXPECT_EQ(SaturationOf(color), c.s);
        EXPECT_EQ(ValueOf(color), c.v);
        // The top byte plays no part.
        EXPECT_EQ(HueOf(color | static_cast<int>(0xFF000000u)), c.h);
        EXPECT_EQ(SaturationOf(color | 0x7F000000), c.s);
    }
}

TEST(ColourHsv, HsvToRgbExamples) {
    struct Case {
        int v, s, h, r, g, b;
    };
    const Case cases[] = {
        {30, 20, 210, 10, 20, 30},   {255, 255, 0, 255, 0, 0},   {255, 255, 119, 4, 255, 0},
        {255, 255, 120, 0, 255, 0},  {255, 255, 240, 0, 0, 255}, {255, 0, 0, 255, 255, 255},
        {100, 200, 60, 100, 100, 0},  // S >= V: m is 0, the pure hue scaled by V
        {128, 0, 77, 128, 128, 128}, {255, 255, 359, 255, 0, 4},
    };
    for (const Case &c : cases)
        EXPECT_EQ(HsvToRgb(c.v, c.s, c.h), Rgb(c.r, c.g, c.b)) << c.v << "," << c.s << "," << c.h;
}

// A second formulation of the hue: three cases by the largest channel with
// the red case taken modulo 360, as the usual textbook definition reads,
// floored (every numerator here is non-negative).
int ReferenceHue(int r, int g, int b) {
    int max = std::max({r, g, b}), min = std::min({r, g, b}), d = max - min;
    if (d == 0) return 0;
    int numerator;
    if (max == r) {
        numerator = 60 * (g - b);
        if (numerator < 0) numerator += 360 * d;
    } else if (max == g) {
        numerator = 60 * (b - r) + 120 * d;
    } else {
        numerator = 60 * (r - g) + 240 * d;
    }
    return numerator / d;
}

TEST(ColourHsv, AllColoursMatchReferenceAndRoundTripClosely) {
    for (int color = 0; color < 0x1000000; ++color) {
        int r = Red(color), g = Green(color), b = Blue(color);
        int h, s, v;
        RgbToHsv(color, &h, &s, &v);
        int max = std::max({r, g, b}), min = std::min({r, g, b});
        ASSERT_EQ(v, max) << std::hex << color;
        ASSERT_EQ(s, max - min) << std::hex << color;
        ASSERT_GE(h, 0) << std::hex << color;
        ASSERT_LE(h, 359) << std::hex << color;
        ASSERT_EQ(h, ReferenceHue(r, g, b)) << std::hex << color;
        // Back to RGB: the largest and smallest channels come back exactly;
        // the truncated hue costs the middle one at most S/60 + 1.
        int back = HsvToRgb(v, s, h);
        int br = Red(back), bg = Green(back), bb = Blue(back);
        ASSERT_EQ(back & static_cast<int>(0xFF000000u), 0) << std::hex << color;
        ASSERT_EQ(std::max({br, bg, bb}), max) << std::hex << color;
        ASSERT_EQ(std::min({br, bg, bb}), min) << std::hex << color;
        int worst = std::max({std::abs(br - r), std::abs(bg - g), std::abs(bb - b)});
        ASSERT_LE(worst * 60, s + 60) << std::hex << color;
    }
}

// (kr*R + kg*G + kb*B + 32768) / 65536 rounded toward zero, computed in
// floating point: an independent path to the same truncation.
int ReferenceScaled(int color, int kr, int kg, int kb) {
    double numerator = static_cast<double>(kr) * Red(color) + static_cast<double>(kg) * Green(color) +
                       static_cast<double>(kb) * Blue(color) + 32768.0;
    return static_cast<int>(std::trunc(numerator / 65536.0));
}

struct ChromaModel {
    const char *name;
    int (*function)(int);
    int kr, kg, kb;
    int low, high;  // range over all colours
};

const ChromaModel kModels[] = {
    {"Y", LumaY, 19595, 38470, 7471, 0, 255},
    {"Cr", ChromaCr, 32768, -27460, -5308, -127, 128},
    {"Cb", ChromaCb, -11076, -21692, 32768, -127, 128},
    {"u", ChromaU, -9634, -18940, 28574, -110, 111},
    {"v", ChromaV, 40305, -33751, -6554, -156, 157},
    {"I", ChromaI, 39053, -18022, -21037, -151, 152},
    {"Q", ChromaQ, 13533, -32565, 19032, -126, 127},
};

TEST(ColourChroma, AllColoursMatchReferenceAndStayInRange) {
    for (const ChromaModel &model : kModels) {
        int low = 1 << 30, high = -(1 << 30);
        for (int color = 0; color < 0x1000000; ++color) {
            int value = model.function(color);
            ASSERT_EQ(value, ReferenceScaled(color, model.kr, model.kg, model.kb))
                << model.name << " " << std::hex << color;
            low = std::min(low, value);
            high = std::max(high, value);
        }
        EXPECT_EQ(low, model.low) << model.name;
        EXPECT_EQ(high, model.high) << model.name;
    }
}

TEST(ColourChroma, Examples) {
    EXPECT_EQ(LumaY(0xFFFFFF), 255);
    EXPECT_EQ(LumaY(0), 0);
    EXPECT_EQ(ChromaCr(Rgb(255, 0, 0)), 128);
    EXPECT_EQ(ChromaCb(Rgb(0, 0, 255)), 128);
    EXPECT_EQ(ChromaCr(Rgb(0, 0, 1)), 0);  // numerator 27460, quotient 0
    // -6969532 / 65536 is -106.3: truncation gives -106 where a shift by 16
    // would give -107.
    EXPECT_EQ(ChromaCr(Rgb(0, 255, 0)), -106);
    EXPECT_EQ(ChromaCr(Rgb(0, 255, 0) | static_cast<int>(0xFF000000u)), -106);
    for (int grey = 0; grey < 256; ++grey) {
        int color = grey * 0x010101;
        for (const ChromaModel &model : kModels) {
            if (model.function == LumaY) {
                EXPECT_EQ(LumaY(color), grey);
                continue;
            }
            EXPECT_EQ(model.function(color), 0) << model.name << " grey " << grey;
        }
    }
}

}  // namespace
