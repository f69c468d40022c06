// The built-in 8 x 14 font: glyph table, glyph drawing and the text cursor.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "tests/unit/tools_image.h"
#include "tools/font.h"

namespace {

// Glyph rows as written in the font's definition, two hex digits a row.
std::string GlyphHex(int code) {
    const unsigned char *g = BuiltinGlyph(code);
    std::string hex;
    // Two hex digits and the terminator that snprintf writes.
    char two[3];
    for (int k = 0; k < FONT_GLYPH_HEIGHT; k++) {
        std::snprintf(two, sizeof two, "%02X", g[k]);
        hex += two;
    }
    return hex;
}

// Owns the three values whose addresses Ref hands out, so a drawing call moves this object
// directly and it must outlive the reference. y is the row just below the glyph cell: with y = 20
// a glyph covers rows 6 to 19.
struct Cursor {
    int x, left, y;
    TextCursorRef Ref() { return {&x, &left, &y}; }
};

// Restores the label colour a test changes.
struct LabelColorGuard {
    // Read when the guard is constructed, so the guard has to be declared before the test assigns
    // LabelColor. The destructor puts the value back even when a failed ASSERT leaves the test
    // early.
    int saved = LabelColor;
    ~LabelColorGuard() { LabelColor = saved; }
};

// The pixels glyph `code` sets with its top-left corner at (x, top).
PixelSet GlyphPixels(int code, int x, int top) {
    PixelSet set;
    // Each byte is one row with its top bit leftmost: row 2 of 'A' is 0x18, which gives columns x
    // + 3 and x + 4. Nothing is clipped here, so callers near an edge must drop outside pixels
    // themselves.
    const unsigned char *g = BuiltinGlyph(code);
    for (int k = 0; k < FONT_GLYPH_HEIGHT; k++)
        for (int j = 0; j < FONT_GLYPH_WIDTH; j++)
            if (g[k] & (0x80 >> j)) set.insert({x + j, top + k});
    return set;
}

TEST(FontTable, GlyphsAsDefined) {
    const struct {
        int code;
        const char *hex;
    } cases[] = {
        {' ', "0000000000000000000000000000"},  {'!', "0000183C3C3C1818001818000000"},
        {'0', "00001E333737333B3B331E000000"},  {'@', "00007EC3C3CFDBDBCFC07F000000"},
        {'A', "0000183C6666667E666666000000"},  {'M', "00006363776B6B6B636363000000"},
        {'Q', "00003C666666666666663C0C0600"},  {'[', "00003C303030303030303030303C"},
        {'_', "00000000000000000000000000FF"},  {'`', "38180C0000000000000000000000"},
        {'g', "000000003E66666666663E06067C"},  {'j', "000C0C003C0C0C0C0C0C0C0C0C78"},
        {'y', "000000006666666666663C0C18F0"},  {'|', "0000181818181818181818181818"},
        {'~', "000071DB8E000000000000000000"},  {0x7F, "0000000000000000000000000000"},
    };
    for (const auto &c : cases) EXPECT_EQ(GlyphHex(c.code), c.hex) << "code " << c.code;
}

TEST(FontTable, CodesOutsideTheFontGiveTheBlankGlyph) {
    // The codes lie on both sides of the font's range, including negative and very large ones.
    // Each must still give 14 readable rows, since GlyphHex reads them without checking the
    // pointer.
    for (int code : {-1, 0, 9, 10, 0x1F, 0x80, 0xFF, 0x100, 100000})
        EXPECT_EQ(GlyphHex(code), GlyphHex(' ')) << "code " << code;
}

TEST(FontTable, CapitalsAndDigitsUseRowsTwoToTenAndDescendersReachRow13) {
    for (int code = 'A'; code <= 'Z'; code++) {
        if (code == 'Q') continue;  // its tail goes below the line
        const unsigned char *g = BuiltinGlyph(code);
        // With these five rows blank, only rows 2 to 10 are left for the strokes.
        for (int k : {0, 1, 11, 12, 13}) EXPECT_EQ(g[k], 0) << char(code) << " row " << k;
    }
    for (int code : {'g', 'j', 'p', 'q', 'y'}) EXPECT_NE(BuiltinGlyph(code)[13], 0) << char(code);
}

TEST(FontDraw, CharacterCoversItsCellAboveTheCursorRowAndAdvances) {
    LabelColorGuard guard;
    TestImage image(32, 100, 40);
    image.Fill(0x00123456);
    // Differs from the fill colour, so drawn and untouched pixels can be counted apart.
    LabelColor = 0x00FF00;
    Cursor c{10, 3, 20};
    DrawCharAt(c.Ref(), 'A');
    // The top row is the cursor row less the glyph height, 20 - 14 = 6.
    EXPECT_EQ(image.PixelsEqualTo(0x00FF00), GlyphPixels('A', 10, 6));
    for (const auto &p : image.PixelsEqualTo(0x00FF00)) {
        EXPECT_GE(p.second, 6);
        EXPECT_LE(p.second, 19);
        EXPECT_GE(p.first, 10);
        EXPECT_LE(p.first, 17);
    }
    // Clear bits leave the image as it was.
    EXPECT_EQ(image.PixelsEqualTo(0x00123456).size(), 100u * 40u - GlyphPixels('A', 10, 6).size());
    EXPECT_EQ(c.x, 18);
    EXPECT_EQ(c.left, 3);
    EXPECT_EQ(c.y, 20);
    // The pen follows the set pixels: the last one is the bottom right of 'A'.
    EXPECT_EQ(PenX, 10 + 6);
    // Row 10 is the last row of 'A' with set bits; it is 0x66, whose rightmost set bit is column
    // 6.
    EXPECT_EQ(PenY, 6 + 10);
}

TEST(FontDraw, CursorWrapsWhenTheNextGlyphWouldNotFit) {
    const struct {
        int width, startX, wantX, wantY;
    } cases[] = {
        {100, 10, 18, 20},  // stays on the line
        {24, 10, 5, 36},    // 18 > 24 - 8: the next glyph would not fit
        {26, 10, 18, 20},   // 18 = 26 - 8: one more fits exactly
        {8, 0, 5, 36},      // a one-glyph-wide image wraps after every glyph
    };
    for (const auto &k : cases) {
        TestImage image(32, k.width, 40);
        // The margin of 5 differs from every start column, so a wrap that went back to the start
        // column instead would show.
        Cursor c{k.startX, 5, 20};
        DrawCharAt(c.Ref(), 'A');
        EXPECT_EQ(c.x, k.wantX) << "width " << k.width;
        EXPECT_EQ(c.y, k.wantY) << "width " << k.width;
    }
}

TEST(FontDraw, ControlAndNonFontCodes) {
    LabelColorGuard guard;
    TestImage image(32, 100, 40);
    LabelColor = 0xFFFFFF;
    // Comparing whole snapshots catches a change in any colour, not just stray label pixels.
    const auto before = image.Snapshot();
    Cursor c{10, 2, 20};
    DrawCharAt(c.Ref(), 0x7F);  // blank glyph: advances, draws nothing
    EXPECT_EQ(c.x, 18);
    // These four codes are ignored altogether: unlike 0x7F they don't even advance, although
    // BuiltinGlyph would give a blank glyph for them.
    DrawCharAt(c.Ref(), 0x80);
    DrawCharAt(c.Ref(), 9);
    DrawCharAt(c.Ref(), 0xFF);
    DrawCharAt(c.Ref(), 0);
    EXPECT_EQ(c.x, 18);
    EXPECT_EQ(c.y, 20);
    // A new line returns x to the margin, not to the starting column 10, and moves y down 16 rows:
    // the 14 of a glyph and 2 between lines.
    DrawCharAt(c.Ref(), '\n');
    EXPECT_EQ(c.x, 2);
    EXPECT_EQ(c.y, 36);
    // A signed char above 0x7F is taken as its unsigned byte and ignored.
    DrawCharAt(c.Ref(), static_cast<signed char>(0x90));
    EXPECT_EQ(c.x, 2);
    EXPECT_TRUE(image.ChangedSince(before).empty());
}

TEST(FontDraw, TextWithNewLineStartsAtTheLeftMarginSixteenRowsDown) {
    LabelColorGuard guard;
    TestImage image(32, 100, 60);
    LabelColor = 0xFFFFFF;
    Cursor c{30, 30, 20};
    const char text[] = "Hi\nI";
    // The length leaves out the terminator.
    DrawTextAt(c.Ref(), text, std::strlen(text));
    PixelSet want = GlyphPixels('H', 30, 6);
    for (const auto &p : GlyphPixels('i', 38, 6)) want.insert(p);
    // The new line moved the cursor row from 20 to 36, so the top of this glyph is 36 - 14 = 22.
    for (const auto &p : GlyphPixels('I', 30, 22)) want.insert(p);
    EXPECT_EQ(image.PixelsEqualTo(0xFFFFFF), want);
    EXPECT_EQ(c.x, 38);
    EXPECT_EQ(c.y, 36);
}

TEST(FontDraw, GlyphsPartlyOutsideAreClippedAndBelowTheImageDropped) {
    LabelColorGuard guard;
    TestImage image(32, 12, 10);
    LabelColor = 0xFFFFFF;
    Cursor c{-3, -3, 12};  // cell rows -2..11, columns -3..4
    DrawCharAt(c.Ref(), '_');
    // The first glyph took x to -3 + 8 = 5, past 12 - 8 = 4, so this one starts on the next line,
    // with the cursor row at 28.
    DrawCharAt(c.Ref(), 'W');
    PixelSet want;
    for (const auto &p : GlyphPixels('_', -3, -2))
        if (p.first >= 0 && p.first < 12 && p.second >= 0 && p.second < 10) want.insert(p);
    for (const auto &p : GlyphPixels('W', 5, 14))
        if (p.first >= 0 && p.first < 12 && p.second >= 0 && p.second < 10) want.insert(p);
    EXPECT_EQ(image.PixelsEqualTo(0xFFFFFF), want);
    EXPECT_EQ(c.y, 12 + 16 + 16);  // both glyphs wrapped; no scrolling
}

TEST(FontDraw, EightBitImageStoresTheLowByteOfTheLabelColour) {
    LabelColorGuard guard;
    TestImage image(8, 10, 16);
    // All three bytes differ, so storing any but the lowest would be noticed.
    LabelColor = 0x123456;
    Cursor c{0, 0, 14};
    DrawCharAt(c.Ref(), '|');
    EXPECT_EQ(image.PixelsEqualTo(0x56), GlyphPixels('|', 0, 0));
}

TEST(FontDraw, LabelSetsCursorMarginAndColour) {
    LabelColorGuard guard;
    TestImage image(32, 40, 40);
    // Starts at zero so that the margin, column and row checked below can only come from the call.
    Cursor c{0, 0, 0};
    DrawLabelAt(c.Ref(), 2, 30, 0xFF8888, "Cr");
    EXPECT_EQ(LabelColor, 0xFF8888);
    EXPECT_EQ(c.left, 2);
    // Two glyphs of 8 columns from the margin: 2 + 16 = 18, still within 40 - 8 = 32, so no wrap.
    EXPECT_EQ(c.x, 18);
    EXPECT_EQ(c.y, 30);
    PixelSet want = GlyphPixels('C', 2, 16);
    for (const auto &p : GlyphPixels('r', 10, 16)) want.insert(p);
    EXPECT_EQ(image.PixelsEqualTo(0xFF8888), want);
}

TEST(FontDraw, NoCurrentImageDrawsNothingAndStillMovesTheCursor) {
    TestImage image(32, 20, 20);
    // Turns drawing away from the image just made, whose memory then shows whether anything was
    // drawn.
    ZUL_CurrentImage = 300;
    Cursor c{4, 4, 16};
    const auto before = image.Snapshot();
    DrawCharAt(c.Ref(), 'A');
    EXPECT_TRUE(image.ChangedSince(before).empty());
    EXPECT_EQ(c.x, 4);  // width 0: every glyph ends its line
    EXPECT_EQ(c.y, 32);
}

}  // namespace
