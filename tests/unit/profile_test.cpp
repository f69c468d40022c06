// Row reading, profile curves, chroma plots and the pixel report's text.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "tests/unit/tools_image.h"
#include "tools/profile.h"

namespace {

// Checks how image rows turn into curves and chroma traces, and how one pixel's values turn into
// text. The plotting functions take a row of elements and draw into the current image, which is
// the TestImage built last; PixelsEqualTo then gathers the positions of one colour. Where a line's
// pixels are hard to list, the same DrawLine calls go into a second, reference image and the two
// sets are compared, after ZUL_CurrentImage is set back to the plot. Labels also move a caller's
// text cursor and change the global LabelColor.
unsigned Rgb(int r, int g, int b) { return static_cast<unsigned>((r << 16) | (g << 8) | b); }

// Ref hands out the addresses of these members, so the drawing functions update this object
// directly and the tests read the final position from it. The Cursor has to outlive the reference.
struct Cursor {
    int x = 0, left = 0, y = 0;
    TextCursorRef Ref() { return {&x, &left, &y}; }
};

// Saves the global LabelColor when built and puts it back at the end of the scope, also when a
// test returns early, so the colour of the last label does not leak into later tests.
struct LabelColorGuard {
    int saved = LabelColor;
    ~LabelColorGuard() { LabelColor = saved; }
};

TEST(ProfileRead, RowElementsAndOutsideZeros) {
    TestImage image(32, 3, 2);
    image.FillDistinct();
    // The filler is not zero, so the two zeros expected past the width of 3 must have been written
    // by ReadImageRow.
    std::vector<unsigned> row(5, 0xDEADBEEF);
    ReadImageRow(row.data(), 1, 5);
    EXPECT_EQ(row, (std::vector<unsigned>{image.At(0, 1), image.At(1, 1), image.At(2, 1), 0, 0}));
    // A row just below or above the image still fills the whole buffer, with zeros.
    for (int y : {2, -1}) {
        std::vector<unsigned> outside(3, 7);
        ReadImageRow(outside.data(), y, 3);
        EXPECT_EQ(outside, std::vector<unsigned>(3, 0)) << y;
    }
    TestImage grey(8, 5, 2);
    grey.FillDistinct();
    // For an 8-bit image the elements are bytes, not words, so the buffer type must match the
    // depth of the current image.
    std::vector<unsigned char> bytes(7, 0xEE);
    ReadImageRow(bytes.data(), 1, 6);
    for (int i = 0; i < 5; i++) EXPECT_EQ(bytes[i], grey.At(i, 1));
    EXPECT_EQ(bytes[5], 0);     // past the width, the row padding is not read
    EXPECT_EQ(bytes[6], 0xEE);  // past count nothing is written
    // With no valid current image the buffer is left untouched, unlike a row outside a valid
    // image, which is zeroed.
    ZUL_CurrentImage = 300;
    bytes.assign(7, 0xEE);
    ReadImageRow(bytes.data(), 0, 7);
    EXPECT_EQ(bytes, std::vector<unsigned char>(7, 0xEE));
}

TEST(ProfileGeometry, RowsOfValues) {
    EXPECT_EQ(ProfileRowOf(255, 255), 0);
    EXPECT_EQ(ProfileRowOf(0, 255), 127);
    // The row is 127 - value * 127 / top in whole numbers: 180 * 127 / 359 is 63, which gives row
    // 64.
    EXPECT_EQ(ProfileRowOf(180, 359), 64);
    EXPECT_EQ(ProfileRowOf(359, 359), 0);
    // One above the top still lands on row 0, because 256 * 127 / 255 is cut down to 127.
    EXPECT_EQ(ProfileRowOf(256, 255), 0);  // Cr + 128 of pure red
}

TEST(ProfileGeometry, PointsOfARowOfAHundredAtOffsetTwelve) {
    TestImage plot(32, 112, 128);
    std::vector<unsigned> row(100, 0);
    row[0] = Rgb(255, 0, 0);
    PlotProfile(row.data(), 12, 100, PROFILE_RED | PROFILE_POINTS, 0xFF0000);
    PixelSet want = {{12, 0}};
    for (int i = 1; i < 100; i++) want.insert({12 + i, 127});
    EXPECT_EQ(plot.PixelsEqualTo(0xFF0000), want);
}

// Selector bits may be combined, but one curve is drawn. With a single element the row tells which
// was chosen: red 255 gives row 0, while blue 0 would give row 127.
TEST(ProfileGeometry, SelectorOrderAndModes) {
    const unsigned c = Rgb(255, 0, 0);  // red 255, blue 0
    // The colour is pure red unless a case gives its own. Its luminance is 76, and 76 * 127 / 255
    // is 37, so that case expects row 90.
    const struct {
        int selectorAndMode;
        PixelSet want;
        unsigned color = Rgb(255, 0, 0);
    } cases[] = {
        {PROFILE_BLUE | PROFILE_RED | PROFILE_POINTS, {{0, 0}}},      // red comes first
        {PROFILE_BYTE | PROFILE_CB | PROFILE_POINTS, {{0, 127 - (ChromaCb(static_cast<int>(c)) + 128) * 127 / 255}}},
        {PROFILE_RED | PROFILE_POINTS | PROFILE_POLYLINE, {{0, 0}}},  // points wins
        {PROFILE_RED, {}},                                            // no mode
        {PROFILE_POINTS, {}},                                         // no selector
        {PROFILE_CR | PROFILE_POLYLINE, {{0, 0}}},                    // Cr + 128 = 256
        {PROFILE_HUE | PROFILE_POINTS, {{0, 127}}},
        {PROFILE_HUE | PROFILE_POINTS, {{0, 0}}, Rgb(255, 0, 1)},    // hue 359, the top of its scale
        {PROFILE_SATURATION | PROFILE_POINTS, {{0, 0}}},
        {PROFILE_LUMINANCE | PROFILE_POINTS, {{0, 127 - 76 * 127 / 255}}},
    };
    for (const auto &k : cases) {
        TestImage plot(32, 4, 128);
        PlotProfile(&k.color, 0, 1, k.selectorAndMode, 0x123456);
        EXPECT_EQ(plot.PixelsEqualTo(0x123456), k.want) << std::hex << k.selectorAndMode << " " << k.color;
    }
    TestImage plot(32, 4, 128);
    // A count of 0 draws nothing, although the selector and the mode are valid.
    PlotProfile(&c, 0, 0, PROFILE_RED | PROFILE_POINTS, 0x123456);
    EXPECT_TRUE(plot.PixelsEqualTo(0x123456).empty());
}

TEST(ProfileGeometry, HueAndBytesAndPolylineJoins) {
    TestImage plot(32, 8, 128);
    const unsigned cyan = Rgb(0, 255, 255);
    PlotProfile(&cyan, 3, 1, PROFILE_HUE | PROFILE_POINTS, 0x111111);
    // Cyan has hue 180, half way up the 359 scale, hence row 64.
    EXPECT_EQ(plot.PixelsEqualTo(0x111111), (PixelSet{{3, 64}}));
    const unsigned char bytes[3] = {0, 255, 0};
    PlotProfile(bytes, 0, 3, PROFILE_BYTE | PROFILE_POLYLINE, 0x222222);
    // Each point joined to the one before: (0,127)-(1,0)-(2,127).
    TestImage reference(32, 8, 128);
    DrawLine(0x222222, 0, 127, 1, 0);
    DrawLine(0x222222, 1, 0, 2, 127);
    const PixelSet want = reference.PixelsEqualTo(0x222222);
    // Building the reference made it the current image, so the plot has to be selected again.
    ZUL_CurrentImage = plot.index();
    EXPECT_EQ(plot.PixelsEqualTo(0x222222), want);
    EXPECT_EQ(PenX, 2);
    EXPECT_EQ(PenY, 127);
}

TEST(ProfileWindow, RgbCurvesAndLabels) {
    LabelColorGuard guard;
    TestImage plot(32, 40, 128);  // wide enough for the labels not to wrap
    // A constant pure red row keeps the curves flat: red stays on row 0, while green and blue
    // share row 127, where blue covers green.
    const unsigned row[4] = {Rgb(255, 0, 0), Rgb(255, 0, 0), Rgb(255, 0, 0), Rgb(255, 0, 0)};
    Cursor cursor;
    DrawProfileWindow(cursor.Ref(), PROFILE_KIND_RGB, row, 4);
    // Red on the top row, green and blue at the bottom (blue drawn last).
    for (int x = 12; x < 16; x++) {
        EXPECT_EQ(plot.At(x, 0), 0xFF0000u);
        EXPECT_EQ(plot.At(x, 127), 0x0000FFu);
    }
    // Label glyphs end on the row above their y: R in rows 26..39, G 58..71, B 90..103.
    const PixelSet red = plot.PixelsEqualTo(0xFF0000), green = plot.PixelsEqualTo(0x00FF00);
    for (const auto &p : red)
        if (p.first < 12) {
            EXPECT_GE(p.second, 26);
            EXPECT_LE(p.second, 39);
        }
    // No test on x is needed here as for red, since the blue curve has covered the green one and
    // only the label is left in green.
    for (const auto &p : green) {
        EXPECT_GE(p.second, 58);
        EXPECT_LE(p.second, 71);
    }
    EXPECT_FALSE(green.empty());
    EXPECT_EQ(LabelColor, 0x0000FF);
    EXPECT_EQ(cursor.left, 2);
    // One letter 8 pixels wide, drawn from the left edge at 2, leaves x at 10.
    EXPECT_EQ(cursor.x, 10);
    EXPECT_EQ(cursor.y, 104);
    EXPECT_STREQ(ProfileTitleFormat(PROFILE_KIND_RGB), "RGB(Y=%d)");
    EXPECT_EQ(ProfileOffset(PROFILE_KIND_YCRCB), 20);
    EXPECT_STREQ(ProfileTitleFormat(PROFILE_KIND_LUMINANCE), "Luminance(Y=%d)");
}

TEST(ProfileWindow, YcrcbLabelsAndLuminanceOfBytes) {
    LabelColorGuard guard;
    TestImage plot(32, 40, 128);
    const unsigned row[2] = {0x808080, 0x808080};
    Cursor cursor;
    DrawProfileWindow(cursor.Ref(), PROFILE_KIND_YCRCB, row, 2);
    // Grey has Cb 0, so the value plotted is 128; 128 * 127 / 255 is 63, which gives row 64. The
    // curve starts at 20 to clear the two-letter labels, which end at 18.
    EXPECT_EQ(plot.At(20, 127 - 128 * 127 / 255), 0x8888FFu);  // Cb + 128 of grey, drawn last
    EXPECT_EQ(cursor.x, 18);                                    // after "Cb" at x = 2
    EXPECT_EQ(LabelColor, 0x8888FF);
    TestImage lum(32, 40, 128);
    // The luminance kind reads its row as bytes even though the plot it draws into is a 32-bit
    // image.
    const unsigned char bytes[2] = {255, 0};
    DrawProfileWindow(cursor.Ref(), PROFILE_KIND_LUMINANCE, bytes, 2);
    EXPECT_EQ(lum.At(12, 0), 0xFFFFFFu);
    EXPECT_EQ(lum.At(13, 127), 0xFFFFFFu);
    // The cursor comes from the window before, yet y ends at the height of a first label, so label
    // positions are set afresh and not continued.
    EXPECT_EQ(cursor.y, 40);
}

TEST(ChromaPlot, GreyRowAtTheCentreWithFrameAndLabels) {
    LabelColorGuard guard;
    TestImage plot(32, 256, 256);
    // Greys have Cb and Cr of 0, so all three elements fall on the centre (128, 128) and the
    // colour drawn last is the one that stays.
    const unsigned row[3] = {0x000000, 0x808080, 0xFFFFFF};
    Cursor cursor;
    PlotChromaRow(cursor.Ref(), row, 3);
    // The last element (even) is white; the axes are grey elsewhere.
    EXPECT_EQ(plot.At(128, 128), 0xFFFFFFu);
    EXPECT_EQ(plot.PixelsEqualTo(0xFFFFFF), (PixelSet{{128, 128}}));
    EXPECT_EQ(plot.At(0, 128), 0x808080u);
    EXPECT_EQ(plot.At(255, 128), 0x808080u);
    EXPECT_EQ(plot.At(128, 0), 0x808080u);
    EXPECT_FALSE(plot.PixelsEqualTo(0xFF8888).empty());
    for (const auto &p : plot.PixelsEqualTo(0x8888FF)) {
        EXPECT_GE(p.first, 238);
        EXPECT_GE(p.second, 130);
        EXPECT_LE(p.second, 143);
    }
    // "Cb" ends at the right edge: the cursor is on the next line.
    EXPECT_EQ(cursor.left, 238);
    EXPECT_EQ(cursor.x, 238);
    EXPECT_EQ(cursor.y, 160);
}

TEST(ChromaPlot, RowSegmentsAlternateWhiteAndMagenta) {
    TestImage plot(32, 256, 256);
    const unsigned red = Rgb(255, 0, 0), blue = Rgb(0, 0, 255);
    const unsigned row[3] = {0x808080, red, blue};
    Cursor cursor;
    PlotChromaRow(cursor.Ref(), row, 3);
    // Cb runs to the right and Cr upwards from the centre, so Cr is subtracted because y grows
    // downwards.
    const int redX = 128 + ChromaCb(static_cast<int>(red)), redY = 128 - ChromaCr(static_cast<int>(red));
    const int blueX = 128 + ChromaCb(static_cast<int>(blue)), blueY = 128 - ChromaCr(static_cast<int>(blue));
    EXPECT_EQ(blueX, 256);  // Cb of pure blue is 128: its point is off the image
    // Segment 1, from the grey point to the red one, is magenta; segment 2
    // starts at the red point, which it leaves white.
    const PixelSet magenta = plot.PixelsEqualTo(0xFF00FF), white = plot.PixelsEqualTo(0xFFFFFF);
    // Pure red has Cr 128, so its point is on row 0 and the segment spans about 128 rows. The
    // limit of 100 leaves room for pixels that the white segment draws over.
    EXPECT_GT(magenta.size(), 100u);
    for (const auto &p : magenta) {
        EXPECT_GE(p.first, redX);
        EXPECT_LE(p.first, 128);
        EXPECT_GE(p.second, redY);
        EXPECT_LE(p.second, 128);
    }
    EXPECT_EQ(plot.At(redX, redY), 0xFFFFFFu);
    EXPECT_GT(white.size(), 100u);
    for (const auto &p : white) {
        EXPECT_GE(p.first, redX);
        EXPECT_LE(p.second, blueY);
    }
}

TEST(ChromaPlot, AreaOfThreeByTwoIsTwoWhitePolylinesOfThreePoints) {
    TestImage plot(32, 256, 256);
    const unsigned area[6] = {Rgb(200, 40, 40), Rgb(40, 200, 40), Rgb(120, 120, 200),
                              Rgb(40, 40, 200), Rgb(200, 200, 40), Rgb(40, 200, 200)};
    Cursor cursor;
    // The 2 is the number of rows and the 3 the length of each.
    PlotChromaArea(cursor.Ref(), 2, area, 3);
    TestImage reference(32, 256, 256);
    auto at = [](unsigned c) {
        return std::make_pair(128 + ChromaCb(static_cast<int>(c)), 128 - ChromaCr(static_cast<int>(c)));
    };
    for (int j = 0; j < 2; j++)
        for (int i = 1; i < 3; i++) {
            auto a = at(area[j * 3 + i - 1]), b = at(area[j * 3 + i]);
            DrawLine(0xFFFFFF, a.first, a.second, b.first, b.second);
        }
    const PixelSet want = reference.PixelsEqualTo(0xFFFFFF);
    ZUL_CurrentImage = plot.index();
    EXPECT_EQ(plot.PixelsEqualTo(0xFFFFFF), want);
}

TEST(PixelReport, TextOfAColourAndOfAByte) {
    char text[512];
    // Saturation is the plain difference of the largest and smallest part, 30 - 10 = 20, not a
    // percentage. With blue the largest, hue is 240 + 60 * (10 - 20) / 20 = 210.
    FormatPixelReport(text, sizeof text, 32, 3, 4, static_cast<int>(Rgb(10, 20, 30)));
    EXPECT_STREQ(text,
                 "(X,Y)=(3,4)\n(R,G,B)=(10,20,30)\n(H,S,V)=(210,20,30)\n(Y,Cr,Cb)=(18,-5,7)\n"
                 "(Y,u,v)=(18,6,-6)\n(Y,I,Q)=(18,-8,1)\n\n");
    FormatPixelReport(text, sizeof text, 8, 1, 2, 77);
    EXPECT_STREQ(text, "(X,Y)=(1,2)\n(Luminance)=(77)\n\n");
    char small[8];
    // Eight bytes hold seven characters and the ending zero. The result counts the characters
    // stored, not the length the full text would have had, as snprintf would return.
    EXPECT_EQ(FormatPixelReport(small, sizeof small, 8, 1, 2, 77), 7u);
    EXPECT_STREQ(small, "(X,Y)=(");
}

}  // namespace
