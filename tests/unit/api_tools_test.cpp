// The drawing, tool-colour and colour-model calls of zulkan.h against the
// framework's own primitives and models: the same pixels and pen as the
// internal primitive run in the tools' drawing colour, that colour left as
// it was, and the same numbers as the internal colour models.
#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include "tests/unit/tools_image.h"

namespace {

const int kToolColor = 0x00123456;   // the tools' drawing colour during the tests
const int kColors[] = {0x00FF8040, 0x0000FF7F, 0x00000001};

struct DrawCase {
    const char *name;
    std::function<void(int)> publicCall;     // with the given colour
    std::function<void()> internalCall;      // in DrawingColor
};

// Shapes that reach outside the image, so the clipping is compared too.
std::vector<DrawCase> DrawCases()
{
    return {
        {"line", [](int c) { ZUL_DrawLine(c, -3, 2, 30, 17); }, [] { DrawLine(DrawingColor, -3, 2, 30, 17); }},
        {"box", [](int c) { ZUL_DrawBox(c, 20, 14, 3, -2); }, [] { DrawBox(20, 14, 3, -2); }},
        {"filled box", [](int c) { ZUL_FillBox(c, 2, 3, 17, 12); }, [] { FillBox(2, 3, 17, 12); }},
        {"circle", [](int c) { ZUL_DrawCircle(c, 12, 9, 8); }, [] { DrawCircle(DrawingColor, 12, 9, 8); }},
        {"filled circle", [](int c) { ZUL_FillCircle(c, 20, 10, 7); }, [] { FillCircle(20, 10, 7); }},
        {"flood fill", [](int c) { ZUL_FloodFill(c, 5, 5); }, [] { FloodFill(5, 5); }},
        {"inverted line", [](int) { ZUL_InvertLine(24, 1, 0, 15); }, [] { InvertLine(24, 1, 0, 15); }},
        {"inverted box", [](int) { ZUL_InvertBox(26, 13, 4, 2); }, [] { InvertBox(26, 13, 4, 2); }},
    };
}

// A picture with an outline for the fill to stop at.
void Prepare(TestImage &image)
{
    image.FillDistinct();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < 12; ++x) image.Set(x, y, 0x00000000);
    for (int x = 0; x < 12; ++x) image.Set(x, 9, 0x00FFFFFF);
}

TEST(PublicDrawing, SamePixelsAndPenAsTheFrameworksPrimitivesAndTheDrawingColourKept)
{
    for (int bits : {32, 8}) {
        for (const DrawCase &t : DrawCases()) {
            for (int color : kColors) {
                SCOPED_TRACE(std::string(t.name) + " " + std::to_string(bits) + "-bit colour " + std::to_string(color));
                TestImage reference(bits, 28, 16, 5);
                Prepare(reference);
                DrawingColor = color;
                PenX = PenY = -77;
                t.internalCall();
                const std::vector<unsigned char> expected = reference.Snapshot();
                const int penX = PenX, penY = PenY;

                TestImage image(bits, 28, 16, 6);
                Prepare(image);
                const std::vector<unsigned char> before = image.Snapshot();
                ZUL_SetDrawColor(kToolColor);
                PenX = PenY = -77;
                t.publicCall(color);
                EXPECT_FALSE(image.ChangedSince(before).empty()) << "the call drew nothing";
                EXPECT_EQ(image.Snapshot(), expected);
                EXPECT_EQ(PenX, penX);
                EXPECT_EQ(PenY, penY);
                EXPECT_EQ(ZUL_GetDrawColor(), kToolColor);
                EXPECT_EQ(DrawingColor, kToolColor);
            }
        }
    }
}

TEST(PublicDrawing, ColourSettersAreTheToolsColours)
{
    const int keptDrawing = DrawingColor, keptLabel = LabelColor;
    ZUL_SetDrawColor(0x00ABCDEF);
    EXPECT_EQ(DrawingColor, 0x00ABCDEF);
    ZUL_SetLabelColor(0x0000FF00);
    EXPECT_EQ(LabelColor, 0x0000FF00);
    EXPECT_EQ(ZUL_GetLabelColor(), 0x0000FF00);
    EXPECT_EQ(DrawingColor, 0x00ABCDEF) << "the label colour is a colour of its own";
    // The menus' fill draws in what ZUL_SetDrawColor set.
    TestImage image(32, 8, 8);
    FillBox(0, 0, 7, 7);
    EXPECT_EQ(image.At(4, 4), 0x00ABCDEFu);
    DrawingColor = keptDrawing;
    LabelColor = keptLabel;
}

// Colours that take every branch of the HSV rules and the extremes of the
// chroma ranges, with the values the framework's worked examples give.
struct ColourCase {
    int color;
    int h, s, v;   // -1: only compared with the internal model
};

TEST(PublicColourModels, EqualTheFrameworksModel)
{
    const ColourCase cases[] = {
        {0xFF0000, 0, 255, 255}, {0xFFFF00, 60, 255, 255}, {0x00FFFF, 180, 255, 255},
        {0xFF00FF, 300, 255, 255}, {0x0A141E, 210, 20, 30}, {0x808080, 0, 0, 128},
        {0x00FF00, -1, -1, -1}, {0x0000FF, -1, -1, -1}, {0x000001, -1, -1, -1},
        {0x12E07A, -1, -1, -1}, {0xC83264, -1, -1, -1}, {0x3264C8, -1, -1, -1},
        {static_cast<int>(0xFF7F3F1F), -1, -1, -1}, {0xFFFFFF, -1, -1, -1}, {0x000000, -1, -1, -1},
    };
    for (const ColourCase &t : cases) {
        char name[16];
        std::snprintf(name, sizeof name, "%08X", static_cast<unsigned>(t.color));
        SCOPED_TRACE(name);
        int h = -9, s = -9, v = -9, ih, is, iv;
        ZUL_RgbToHsv(t.color, &h, &s, &v);
        RgbToHsv(t.color, &ih, &is, &iv);
        EXPECT_EQ(h, ih);
        EXPECT_EQ(s, is);
        EXPECT_EQ(v, iv);
        if (t.h >= 0) {
            EXPECT_EQ(h, t.h);
            EXPECT_EQ(s, t.s);
            EXPECT_EQ(v, t.v);
        }
        // V, S, H in that order, as the framework's inverse takes them.
        EXPECT_EQ(ZUL_HsvToRgb(v, s, h), HsvToRgb(iv, is, ih));
        EXPECT_EQ(ZUL_HsvToRgb(v, 255, h), HsvToRgb(v, 255, h));
        EXPECT_EQ(ZUL_LumaY(t.color), LumaY(t.color));
        EXPECT_EQ(ZUL_ChromaCr(t.color), ChromaCr(t.color));
        EXPECT_EQ(ZUL_ChromaCb(t.color), ChromaCb(t.color));
        EXPECT_EQ(ZUL_ChromaU(t.color), ChromaU(t.color));
        EXPECT_EQ(ZUL_ChromaV(t.color), ChromaV(t.color));
        EXPECT_EQ(ZUL_ChromaI(t.color), ChromaI(t.color));
        EXPECT_EQ(ZUL_ChromaQ(t.color), ChromaQ(t.color));
    }
    EXPECT_EQ(ZUL_HsvToRgb(30, 20, 210), 0x0A141E);
    EXPECT_EQ(ZUL_ChromaCr(0xFF0000), 128);
    EXPECT_EQ(ZUL_ChromaCb(0x0000FF), 128);
    EXPECT_EQ(ZUL_ChromaCr(0x00FF00), -106);
    // Outputs may be left out.
    int v = -1;
    ZUL_RgbToHsv(0x0A141E, nullptr, nullptr, &v);
    EXPECT_EQ(v, 30);
}

TEST(PublicHeader, VersionNumbersMatchTheVersionText)
{
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "ZULKAN %d.%d ", ZUL_VERSION_MAJOR, ZUL_VERSION_MINOR);
    EXPECT_EQ(std::strncmp(ZUL_VERSION_TEXT, prefix, std::strlen(prefix)), 0) << ZUL_VERSION_TEXT;
    EXPECT_EQ(ZUL_VERSION_MAJOR, 7);
    EXPECT_EQ(ZUL_VERSION_MINOR, 3);
}

}  // namespace
