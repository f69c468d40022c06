// Test patterns, inversion, flips, quarter turns and scalings, held against
// their plain definitions (tests/unit/imageops_reference.h) and against the
// bytes recorded from the program.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>
#include "tests/unit/tools_image.h"
#include "tests/unit/imageops_reference.h"
#include "tests/unit/imageops_tables.h"
#include "tools/imageops.h"
#include "tools/patterns.h"
#include "tools/resample.h"

using namespace opstables;

namespace {

// Builds test images, runs the pattern, inversion, flip, turn and scaling functions on them, and
// compares the result pixel by pixel with worked values, index maps or separately computed
// references. Pattern functions take no arguments, so each pattern test constructs its TestImage
// right before drawing and reads that same image back. Turns and scalings instead take the
// target's slot index plus packed old pixels and their size, and the target must already have the
// new size. Later tests fill the target memory with a marker byte first, so that writes into row
// padding show up as well as wrong pixels.
unsigned Rgb(int r, int g, int b) { return static_cast<unsigned>((r << 16) | (g << 8) | b); }

TEST(Pattern, RgbCornersAndRamps) {
    TestImage image(32, 256, 256);
    PatternRgb();
    EXPECT_EQ(image.At(0, 0), Rgb(0, 0, 255));
    EXPECT_EQ(image.At(255, 255), Rgb(254, 254, 1));
    // Divisions truncate: red is 128 * 255 / 256 = 127, and blue falls along the diagonal as 255 -
    // (128 + 0) * 255 / (256 + 256) = 255 - 63.
    EXPECT_EQ(image.At(128, 0), Rgb(127, 0, 255 - 63));
    EXPECT_EQ(image.At(0, 64), Rgb(0, 63, 255 - 31));
}

TEST(Pattern, HsvExamples) {
    TestImage image(32, 360, 100);
    PatternHsv();
    EXPECT_EQ(image.At(0, 0), Rgb(255, 255, 255));
    // Column 120 has hue 120 * 359 / 360 = 119, not 120, so a little red is left: 255 / 60
    // truncates to 4.
    EXPECT_EQ(image.At(120, 50), Rgb(4, 255, 0));
    // The last row is dark but not black: 49 rows below the middle, 255 - 49 * 255 / 50 leaves 6.
    for (int x = 0; x < 360; x += 7) EXPECT_EQ(ValueOf(static_cast<int>(image.At(x, 99))), 6) << x;
    // The hue sweeps 0..358 across the middle row.
    EXPECT_EQ(HueOf(static_cast<int>(image.At(359, 50))), 358);
}

TEST(Pattern, HsvOfHeightOneDrawsTheFullColours) {
    TestImage image(32, 360, 1);
    PatternHsv();
    // Row 0 was white in the 100-row image. With one row, half the height is 0, so row 0 is
    // already the middle row and carries the pure hues.
    EXPECT_EQ(image.At(0, 0), Rgb(255, 0, 0));
    EXPECT_EQ(image.At(120, 0), static_cast<unsigned>(HsvToRgb(255, 255, 119)));
    EXPECT_EQ(image.At(180, 0), static_cast<unsigned>(HsvToRgb(255, 255, 179)));
    // Hue 179 spelled out, so that this value does not rest on HsvToRgb: blue is 255 * 59 / 60,
    // truncated to 250.
    EXPECT_EQ(image.At(180, 0), Rgb(0, 255, 250));
}

TEST(Pattern, ChromaPatternExamples) {
    TestImage image(32, 256, 256);
    PatternYcrcb();
    // The centre has both colour differences at zero and is black in all three patterns. They are
    // drawn over one another on the same image, so each has to replace what the one before left at
    // the pixels read here.
    EXPECT_EQ(image.At(128, 128), 0u);
    EXPECT_EQ(image.At(100, 150), Rgb(47, 100, 28));
    EXPECT_EQ(image.At(0, 0), Rgb(255, 255, 176));
    PatternYiq();
    EXPECT_EQ(image.At(128, 128), 0u);
    EXPECT_EQ(image.At(128, 0), Rgb(255, 249, 140));
    PatternYuv();
    EXPECT_EQ(image.At(128, 128), 0u);
    // a = -127, b = 127, Y = 401: R and G clamp, B = 143.
    EXPECT_EQ(image.At(0, 0), Rgb(255, 255, 143));
}

TEST(Pattern, EightBitImagesKeepTheBlueByte) {
    TestImage image(8, 6, 5);
    PatternRgb();
    // Only the low byte of the 32-bit colour survives, with 11 = 6 + 5 as the divisor. At (5, 4)
    // that is 255 - 9 * 255 / 11 = 255 - 208 = 47.
    for (int y = 0; y < 5; y++)
        for (int x = 0; x < 6; x++) EXPECT_EQ(image.At(x, y), static_cast<unsigned>(255 - ((x + y) * 255) / 11));
    PatternYcrcb();
    EXPECT_EQ(image.At(3, 2), 0u);  // centre black
}

TEST(Pattern, NothingOnAFreeSlot) {
    TestImage image(32, 8, 8);
    image.Fill(0x00ABCDEF);
    const auto before = image.Snapshot();
    // The memory stays in place while the slot is marked free, so a pattern that ignored the flag
    // would change pixels and be caught by the comparison below.
    ZUL_ImageSlots[image.index()].used = 0;
    for (auto pattern : {PatternRgb, PatternHsv, PatternYcrcb, PatternYuv, PatternYiq, DrawGreyRamps}) pattern();
    // Put back before the image is read again and goes out of scope.
    ZUL_ImageSlots[image.index()].used = 1;
    EXPECT_TRUE(image.ChangedSince(before).empty());
}

TEST(Pattern, GreyRampsUpperRisingLowerFalling) {
    TestImage image(32, 10, 5);
    DrawGreyRamps();
    for (int x = 0; x < 10; x++) {
        // The ramp divides by the width, not the width less one, so it stops short of full white:
        // x = 9 gives 229 above and 26 below. Multiplying by 0x010101 copies the grey into all
        // three colour bytes.
        const unsigned g = static_cast<unsigned>(x * 255 / 10);
        // Of 5 rows the upper ramp gets 5 / 2 = 2 and the lower ramp the odd one as well.
        for (int y = 0; y < 2; y++) EXPECT_EQ(image.At(x, y), g * 0x010101u) << x << "," << y;
        for (int y = 2; y < 5; y++) EXPECT_EQ(image.At(x, y), (255 - g) * 0x010101u) << x << "," << y;
    }
    // The first image still exists here; the ramps must go to the one constructed last.
    TestImage one(8, 3, 1);
    DrawGreyRamps();  // height 1: the lower ramp covers the one row
    EXPECT_EQ(one.At(0, 0), 255u);
}

TEST(WholeImage, InvertGivesColourWordsAndEightBitNegatives) {
    TestImage image(32, 3, 2);
    image.Set(0, 0, Rgb(16, 32, 48));
    // The set fourth byte must come out as zero, not be inverted or kept: only the three colour
    // bytes are negated, 0x3A to 0xC5, 0x4E to 0xB1 and 0x5A to 0xA5.
    image.Set(1, 0, 0xFF3A4E5Au);
    ASSERT_EQ(InvertImage(image.index()), 0);
    EXPECT_EQ(image.At(0, 0), Rgb(239, 223, 207));
    EXPECT_EQ(image.At(1, 0), 0x00C5B1A5u);
    // This pixel was never set. The expected white relies on a new TestImage starting out as
    // zeros.
    EXPECT_EQ(image.At(2, 1), 0x00FFFFFFu);

    TestImage grey(8, 5, 2);
    grey.Set(1, 1, 48);
    // Rows of 5 one-byte pixels take 8 bytes, so offset 5 is the first padding byte of row 0.
    // Inverting it by mistake would give 0xEE.
    grey.memory()[5] = 0x11;  // row padding is not a pixel
    ASSERT_EQ(InvertImage(grey.index()), 0);
    EXPECT_EQ(grey.At(1, 1), 207u);
    EXPECT_EQ(grey.At(0, 0), 255u);
    EXPECT_EQ(grey.memory()[5], 0x11);
    // An index that is refused gives 1, where success gives 0.
    EXPECT_EQ(InvertImage(300), 1);
}

// Every pixel of `after` against pixel map(x, y) of `before`.
template <typename Map>
void ExpectMapped(const TestImage &after, const std::vector<unsigned> &before, int oldWidth, Map map) {
    for (int y = 0; y < after.height(); y++)
        for (int x = 0; x < after.width(); x++) {
            int ox, oy;
            // The map runs backwards, from a new position to the old one it came from, so visiting
            // each new pixel once checks the whole result.
            map(x, y, &ox, &oy);
            // The old pixels are packed in rows of the old width. After a quarter turn that
            // differs from after.width(), which is why it is passed separately.
            EXPECT_EQ(after.At(x, y), before[static_cast<size_t>(oy) * oldWidth + ox]) << x << "," << y;
        }
}

// Reads the pixels row by row into one word each, at either depth and without row padding.
// Snapshot, by contrast, takes the raw memory with the padding, so the two are not
// interchangeable.
std::vector<unsigned> Pixels(const TestImage &image) {
    std::vector<unsigned> v;
    for (int y = 0; y < image.height(); y++)
        for (int x = 0; x < image.width(); x++) v.push_back(image.At(x, y));
    return v;
}

TEST(WholeImage, FlipsMirrorAndTwiceRestore) {
    for (int bits : {32, 8}) {
        TestImage image(bits, 5, 3);
        image.FillDistinct();
        const auto old = Pixels(image);
        const auto snapshot = image.Snapshot();
        ASSERT_EQ(FlipImageHorizontal(image.index()), 0);
        ExpectMapped(image, old, 5, [](int x, int y, int *ox, int *oy) { *ox = 4 - x; *oy = y; });
        // The second flip both tests that flipping undoes itself and brings the image back to
        // `old`, which the vertical check below starts from.
        FlipImageHorizontal(image.index());
        // Compared as raw memory, so for the 8-bit image this also covers the three padding bytes
        // after each row of 5.
        EXPECT_TRUE(image.ChangedSince(snapshot).empty());
        ASSERT_EQ(FlipImageVertical(image.index()), 0);
        ExpectMapped(image, old, 5, [](int x, int y, int *ox, int *oy) { *ox = x; *oy = 2 - y; });
        FlipImageVertical(image.index());
        EXPECT_TRUE(image.ChangedSince(snapshot).empty());
    }
}

// Flips and turns are copies: a 32-bit image whose words all differ in the
// fourth byte keeps every whole word, only moved.
TEST(WholeImage, FlipsAndTurnsKeepWholeWords) {
    const int w = 7, h = 5;
    TestImage image(32, w, h);
    // The low three bytes are the same everywhere and the fourth runs from 7 to 35 * 7 = 245
    // without wrapping. Code that dropped or cleared the fourth byte would therefore fail at every
    // pixel.
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) image.Set(x, y, static_cast<unsigned>(y * w + x + 1) * 0x07000000u + 0x00102030u);
    const auto old = Pixels(image);
    ASSERT_EQ(FlipImageHorizontal(image.index()), 0);
    ExpectMapped(image, old, w, [](int x, int y, int *ox, int *oy) { *ox = w - 1 - x; *oy = y; });
    // Undoes the first flip, so that the vertical flip is checked against the same `old`.
    ASSERT_EQ(FlipImageHorizontal(image.index()), 0);
    ASSERT_EQ(FlipImageVertical(image.index()), 0);
    ExpectMapped(image, old, w, [](int x, int y, int *ox, int *oy) { *ox = x; *oy = h - 1 - y; });
    TestImage turned(32, h, w, 8);
    ASSERT_EQ(FillRotated(turned.index(), old.data(), w, h, 1), 0);
    // Clockwise, the old left column read from the bottom up becomes the top row: new (0, 0) comes
    // from old (0, 4), and new (4, 0) from old (0, 0).
    ExpectMapped(turned, old, w, [](int x, int y, int *ox, int *oy) { *ox = y; *oy = h - 1 - x; });
    ASSERT_EQ(FillRotated(turned.index(), old.data(), w, h, 0), 0);
    ExpectMapped(turned, old, w, [](int x, int y, int *ox, int *oy) { *ox = w - 1 - y; *oy = x; });
}

TEST(WholeImage, RotationIndexMaps) {
    for (int bits : {32, 8}) {
        std::vector<unsigned> old;
        {
            TestImage source(bits, 3, 2);
            source.FillDistinct();
            old = Pixels(source);
        }
        // Four bytes per pixel are enough for both depths. An 8-bit image uses only the first 6 of
        // the 24 bytes, one per pixel and with no row padding, which is the layout FillRotated
        // reads.
        std::vector<unsigned char> packed(old.size() * 4);
        for (size_t i = 0; i < old.size(); i++) {
            if (bits == 32)
                std::memcpy(&packed[4 * i], &old[i], 4);
            else
                packed[i] = static_cast<unsigned char>(old[i]);
        }
        TestImage turned(bits, 2, 3);  // rows padded to 4 bytes when 8-bit
        // The sizes passed are the old ones, 3 by 2; the target is 2 by 3.
        ASSERT_EQ(FillRotated(turned.index(), packed.data(), 3, 2, 1), 0);
        EXPECT_EQ(turned.At(0, 0), old[1 * 3 + 0]);  // the old bottom-left pixel (0, 1)
        ExpectMapped(turned, old, 3, [](int x, int y, int *ox, int *oy) { *ox = y; *oy = 2 - 1 - x; });
        ASSERT_EQ(FillRotated(turned.index(), packed.data(), 3, 2, 0), 0);
        EXPECT_EQ(turned.At(0, 0), old[2]);  // the old top-right pixel (2, 0)
        ExpectMapped(turned, old, 3, [](int x, int y, int *ox, int *oy) { *ox = 3 - 1 - y; *oy = x; });
        // Old pixels of 2 by 3 would need a target of 3 by 2, so this target is refused with 1.
        EXPECT_EQ(FillRotated(turned.index(), packed.data(), 2, 3, 1), 1);  // wrong size
    }
}

TEST(WholeImage, FourRightTurnsRestoreALargerImage) {
    const int w = 70, h = 37;  // more than one tile, odd sizes
    std::vector<unsigned> pixels(static_cast<size_t>(w) * h);
    // The multiplier is odd, so the low 24 bits differ for all 2590 pixels and no misplaced pixel
    // can match by chance.
    for (size_t i = 0; i < pixels.size(); i++) pixels[i] = static_cast<unsigned>(i * 2654435761u) & 0x00FFFFFFu;
    std::vector<unsigned> current = pixels;
    int cw = w, ch = h;
    for (int turn = 0; turn < 4; turn++) {
        // Each turn swaps width and height, so the target is made with them exchanged, and cw and
        // ch are swapped afterwards to describe `current` for the next turn.
        TestImage next(32, ch, cw);
        ASSERT_EQ(FillRotated(next.index(), current.data(), cw, ch, 1), 0);
        current = Pixels(next);
        std::swap(cw, ch);
    }
    // Four turns the other way would restore the image too; the direction is settled by the index
    // maps in the tests above.
    EXPECT_EQ(current, pixels);
}

TEST(WholeImage, ScaledSizes) {
    // Sizes are value * permille / 1000 rounded to the nearest, with halves going up: 70.7 gives
    // 71, 35.35 gives 35, 0.5 gives 1 and 1.5 gives 2.
    EXPECT_EQ(ScaledSize(100, 707), 71);
    EXPECT_EQ(ScaledSize(50, 707), 35);
    EXPECT_EQ(ScaledSize(100, 1414), 141);
    EXPECT_EQ(ScaledSize(50, 1414), 71);
    EXPECT_EQ(ScaledSize(1, 500), 1);
    EXPECT_EQ(ScaledSize(3, 500), 2);
    EXPECT_EQ(ScaledSize(1920, 2000), 3840);
    // Doubling would not fit an int, so the result stops at the largest int instead of wrapping.
    EXPECT_EQ(ScaledSize(0x7FFFFFFF, 2000), 0x7FFFFFFF);
}

}  // namespace

namespace {

// A packed copy of a test image's pixels.
std::vector<unsigned> PackedWords(const TestImage &image) {
    std::vector<unsigned> v;
    for (int y = 0; y < image.height(); y++)
        for (int x = 0; x < image.width(); x++) v.push_back(image.At(x, y));
    return v;
}

TEST(Scaling, NearestTakesTheOldPixelUnderEachCentre) {
    std::vector<unsigned> old(100 * 50);
    // The old words have the fourth byte set, while the expected ones have it zero: scaling does
    // not carry it over.
    for (int y = 0; y < 50; y++)
        for (int x = 0; x < 100; x++) old[x + y * 100] = 0xFF000000u | (x < 50 ? 0xFF0000u : 0x0000FFu);
    TestImage scaled(32, 71, 35);
    ASSERT_EQ(FillScaled(scaled.index(), old.data(), 100, 50, 0, nullptr), 0);
    // The two counts add up to every pixel of the target, so nearest mode has mixed no red with
    // blue along the border.
    EXPECT_EQ(scaled.PixelsEqualTo(0xFF0000).size() + scaled.PixelsEqualTo(0x0000FF).size(), 71u * 35u);
    EXPECT_EQ(scaled.At(34, 0), 0xFF0000u);  // centre 34.5 * 100 / 71: old column 48
    // The quotient is exactly 50, the first blue column, so a position computed even slightly too
    // low would pick red here.
    EXPECT_EQ(scaled.At(35, 0), 0x0000FFu);  // centre 35.5 * 100 / 71: old column 50
    // Doubling repeats every old pixel twice each way.
    TestImage small(32, 3, 2);
    small.FillDistinct();
    const std::vector<unsigned> packed = PackedWords(small);
    TestImage doubled(32, 6, 4);
    ASSERT_EQ(FillScaled(doubled.index(), packed.data(), 3, 2, 0, nullptr), 0);
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 6; x++) EXPECT_EQ(doubled.At(x, y), packed[x / 2 + (y / 2) * 3]) << x << "," << y;
    // Doubling averages nothing either: each new pixel lies in one old pixel.
    ASSERT_EQ(FillScaled(doubled.index(), packed.data(), 3, 2, 1, nullptr), 0);
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 6; x++) EXPECT_EQ(doubled.At(x, y), packed[x / 2 + (y / 2) * 3]) << x << "," << y;
}

TEST(Scaling, AveragingMixesTheCoveredPixels) {
    std::vector<unsigned> checks(8 * 4);
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 8; x++) checks[x + y * 8] = (x + y) % 2 ? 0x00FFFFFFu : 0xFF000000u;
    TestImage half(32, 4, 2);
    // Each new pixel covers a 2 by 2 block with two black and two white pixels. The mean of 127.5
    // rounds up to 128, which is 0x80 in each channel.
    ASSERT_EQ(FillScaled(half.index(), checks.data(), 8, 4, 1, nullptr), 0);
    EXPECT_EQ(half.PixelsEqualTo(0x00808080u).size(), 8u);  // (0 + 255) / 2 rounded
    // A flat colour stays exact at any size.
    std::vector<unsigned> flat(7 * 5, 0x00123456u);
    // None of these widths divides 7 evenly or is a multiple of it, so old pixels are split
    // between new ones. The parts must still add up to a full weight, or the flat colour would
    // drift by a level.
    for (int w : {5, 4, 9, 13}) {
        TestImage out(32, w, 3);
        ASSERT_EQ(FillScaled(out.index(), flat.data(), 7, 5, 1, nullptr), 0);
        EXPECT_EQ(out.PixelsEqualTo(0x00123456u).size(), static_cast<size_t>(w) * 3) << w;
    }
    // One old pixel of a 3-pixel row split across two new ones: 70.7 % of 3 is 2.
    const unsigned row[3] = {0x000000u, 0x0000FFu, 0x000000u};
    // Each new pixel covers 1.5 old ones: a whole black pixel and half of the blue one. Blue is
    // thus 0.5 / 1.5 of 255 = 85, the same on both sides.
    TestImage two(32, 2, 1);
    ASSERT_EQ(FillScaled(two.index(), row, 3, 1, 1, nullptr), 0);
    EXPECT_EQ(two.At(0, 0), 0x0000FFu * 1 / 3 + 0u);  // 85 of 255: a third of the blue
    EXPECT_EQ(two.At(1, 0), two.At(0, 0));
}

TEST(Scaling, EightBitImagesMapAveragesBackToTheirTable) {
    int grey[256], redBlue[256];
    for (int i = 0; i < 256; i++) {
        grey[i] = i * 0x010101;
        redBlue[i] = i < 128 ? 0xFF0000 : 0x0000FF;
    }
    std::vector<unsigned char> checks(8 * 4);
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 8; x++) checks[x + y * 8] = (x + y) % 2 ? 255 : 0;
    TestImage half(8, 4, 2);
    // The mean 0x808080 is itself entry 128 of the grey table, so that index is stored.
    ASSERT_EQ(FillScaled(half.index(), checks.data(), 8, 4, 1, grey), 0);
    EXPECT_EQ(half.PixelsEqualTo(128).size(), 8u);
    // Indices 0 and 255 now mean red and blue, with a mean of (128, 0, 128). That is 127 and 128
    // away from red, 128 and 127 away from blue, and the lowest of the equally near indices wins.
    ASSERT_EQ(FillScaled(half.index(), checks.data(), 8, 4, 1, redBlue), 0);
    EXPECT_EQ(half.PixelsEqualTo(0).size(), 8u);  // red and blue tie: the first entry
    // Nearest copies indices and leaves the row padding alone.
    TestImage odd(8, 5, 2);  // rows of 8 bytes, 3 of them padding
    odd.memory()[5] = 0x77;
    ASSERT_EQ(FillScaled(odd.index(), checks.data(), 8, 4, 0, nullptr), 0);
    // Old positions under the new centres, in whole numbers: x = 4 gives 9 * 8 / 10 = 7, and rows
    // 0 and 1 give 1 and 3. A centre that falls exactly on a border takes the pixel after it.
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < 5; x++) EXPECT_EQ(odd.At(x, y), checks[(2 * x + 1) * 8 / 10 + ((2 * y + 1) * 4 / 4) * 8]);
    EXPECT_EQ(odd.memory()[5], 0x77);
    // Averaging 8-bit pixels needs the colour table, so a null one is refused. Nearest mode and
    // 32-bit images were given null above and succeeded.
    EXPECT_EQ(FillScaled(half.index(), checks.data(), 8, 4, 1, nullptr), 1);
}

}  // namespace

namespace {

// Area average of the old pixels under new pixel (x, y), in double
// precision, as the definition of the averaging mode.
unsigned ReferenceAverage(const std::vector<unsigned> &old, int ow, int oh, int nw, int nh, int x, int y) {
    double sum[3] = {0, 0, 0};
    // Edges of the new pixel measured in old pixels. For 3 columns scaled to 2, new column 0 spans
    // 0 to 1.5.
    const double x0 = static_cast<double>(x) * ow / nw, x1 = static_cast<double>(x + 1) * ow / nw;
    const double y0 = static_cast<double>(y) * oh / nh, y1 = static_cast<double>(y + 1) * oh / nh;
    for (int sy = static_cast<int>(y0); sy < oh && sy < y1; sy++)
        for (int sx = static_cast<int>(x0); sx < ow && sx < x1; sx++) {
            // Area shared by the old pixel and the new one, the overlap in x times the overlap in
            // y. Edge pixels count only in part: in the span 0 to 1.5, old column 1 weighs 0.5.
            const double cover = (std::min<double>(sx + 1, x1) - std::max<double>(sx, x0)) *
                                 (std::min<double>(sy + 1, y1) - std::max<double>(sy, y0));
            const unsigned c = old[static_cast<size_t>(sy) * ow + sx];
            sum[0] += cover * ((c >> 16) & 0xFF);
            sum[1] += cover * ((c >> 8) & 0xFF);
            sum[2] += cover * (c & 0xFF);
        }
    const double area = (x1 - x0) * (y1 - y0);
    unsigned out = 0;
    // Red goes in first and ends in bits 16 to 23, leaving the fourth byte zero; adding 0.5 rounds
    // to the nearest level.
    for (int k = 0; k < 3; k++) out = (out << 8) | static_cast<unsigned>(sum[k] / area + 0.5);
    return out;
}

TEST(Scaling, AveragingFollowsTheAreaMeanAtEveryFactor) {
    const int ow = 37, oh = 23;
    std::vector<unsigned> old(static_cast<size_t>(ow) * oh);
    unsigned seed = 12345;
    // A fixed seed gives the same noise on every run, and unsigned arithmetic makes the wrap well
    // defined. The low 8 bits are shifted out because they repeat after short cycles.
    for (auto &c : old) {
        seed = seed * 1103515245u + 12345u;
        c = (seed >> 8) & 0x00FFFFFFu;
    }
    for (int permille : {500, 707, 1414, 2000, 333}) {
        // Rounding means the real ratio is not the permille itself: 500 turns 37 by 23 into 19 by
        // 12. The function and the reference both work from the sizes, so they agree on the
        // covered areas.
        const int nw = ScaledSize(ow, permille), nh = ScaledSize(oh, permille);
        TestImage out(32, nw, nh);
        ASSERT_EQ(FillScaled(out.index(), old.data(), ow, oh, 1, nullptr), 0);
        int worst = 0;
        for (int y = 0; y < nh; y++)
            for (int x = 0; x < nw; x++) {
                const unsigned got = out.At(x, y), want = ReferenceAverage(old, ow, oh, nw, nh, x, y);
                // Channels are compared one by one, because one level of difference in red would
                // look like 65536 in the whole word.
                for (int shift : {0, 8, 16}) {
                    const int d = std::abs(static_cast<int>((got >> shift) & 0xFF) - static_cast<int>((want >> shift) & 0xFF));
                    worst = std::max(worst, d);
                }
                EXPECT_EQ(got >> 24, 0u);
            }
        // Weights in 256ths of each axis: within one level of the exact mean.
        EXPECT_LE(worst, 1) << permille;
    }
}

}  // namespace

namespace {

// The whole memory of image `into`, padding included, after `fill`, which
// first sees the memory set to 0xA5 everywhere.
template <typename Fill>
std::vector<unsigned char> MemoryAfter(TestImage &into, Fill fill) {
    // The marker must be written before `fill` runs. A byte the operation skips then still reads
    // 0xA5, whether it is padding that should be left alone or a pixel that was missed.
    std::memset(into.memory(), 0xA5, into.bytes());
    fill();
    return into.Snapshot();
}

// Every pixel of image `got` against the packed `want`.
void ExpectPixels(const TestImage &got, const std::vector<unsigned> &want, const std::string &what) {
    // This ends the function on a size mismatch, which keeps the loops below from reading past the
    // end of `want`.
    ASSERT_EQ(want.size(), static_cast<size_t>(got.width()) * got.height()) << what;
    size_t wrong = 0;
    // Each mismatch is counted but only the first three are printed, so a wholly wrong image does
    // not flood the log.
    for (int y = 0; y < got.height(); y++)
        for (int x = 0; x < got.width(); x++)
            if (got.At(x, y) != want[static_cast<size_t>(y) * got.width() + x] && wrong++ < 3)
                ADD_FAILURE() << what << ": pixel " << x << "," << y << " is " << got.At(x, y) << ", defined "
                              << want[static_cast<size_t>(y) * got.width() + x];
    EXPECT_EQ(wrong, 0u) << what;
}

// 8-bit row padding after an operation that first saw 0xA5 everywhere.
void ExpectPaddingUntouched(const TestImage &image, const std::vector<unsigned char> &memory) {
    // 32-bit rows are whole multiples of 4 bytes and have no padding.
    if (image.bits() != 8) return;
    // Rounds the width up to a multiple of 4: 5 gives 8, and 8 stays 8.
    const size_t stride = (static_cast<size_t>(image.width()) + 3) & ~static_cast<size_t>(3);
    for (int y = 0; y < image.height(); y++)
        for (size_t x = static_cast<size_t>(image.width()); x < stride; x++) ASSERT_EQ(memory[y * stride + x], 0xA5);
}

TEST(Definitions, QuarterTurnsOnTheTableOfSizes) {
    ForEveryTurn([](int w, int h, int bits, int clockwise, const void *old) {
        // Width and height are exchanged for the target, as a quarter turn requires.
        TestImage turned(bits, h, w);
        // An ASSERT that fails here leaves only the inner lambda. The snapshot is still taken and
        // the checks below still run, naming the case.
        const auto memory = MemoryAfter(turned, [&] { ASSERT_EQ(FillRotated(turned.index(), old, w, h, clockwise), 0); });
        const std::string what = std::to_string(w) + "x" + std::to_string(h) + " bits " + std::to_string(bits) +
                                 (clockwise ? " clockwise" : " counter-clockwise");
        ExpectPixels(turned, reference::Turned(old, bits, w, h, clockwise != 0), what);
        ExpectPaddingUntouched(turned, memory);
    });
}

}  // namespace

namespace {

// Scaling old pixels `words` (their low bytes for an 8-bit image) of size
// w x h to newWidth x newHeight: the pixels of the definition, the padding
// untouched.
void ExpectScalingAsDefined(const std::vector<unsigned> &words, int w, int h, int newWidth, int newHeight, int bits,
                            int averaging, const int *palette) {
    // Kept as a local so that it outlives both uses of `old`: the scaling itself and the reference
    // computed from the same pixels.
    const OldImage image(words);
    const void *old = image.Pixels(bits);
    TestImage scaled(bits, newWidth, newHeight);
    const auto memory =
        MemoryAfter(scaled, [&] { ASSERT_EQ(FillScaled(scaled.index(), old, w, h, averaging, palette), 0); });
    const std::string what = std::to_string(w) + "x" + std::to_string(h) + " to " + std::to_string(newWidth) + "x" +
                             std::to_string(newHeight) + " bits " + std::to_string(bits) +
                             (averaging ? " averaging" : " nearest");
    // Unlike the area-mean test above, no tolerance is allowed: every pixel must equal the
    // reference, which gets the same palette and mode.
    ExpectPixels(scaled, reference::Scaled(old, bits, w, h, newWidth, newHeight, averaging != 0, palette), what);
    ExpectPaddingUntouched(scaled, memory);
}

// The three tables differ only in the cases they supply. Each hands its cases to the same checker,
// so its parameter list has to stay in step with all three.
TEST(Definitions, ScalingsOnTheTableOfSizesAndFactors) { ForEveryTableScaling(ExpectScalingAsDefined); }

TEST(Definitions, StrongShrinks) { ForEveryStrongShrink(ExpectScalingAsDefined); }

TEST(Definitions, AveragingAtTheEndsOfEverySum) { ForEveryColourEnd(ExpectScalingAsDefined); }

}  // namespace

// Every operation on the tables gives the bytes recorded from the program
// before its loops were rewritten (tests/unit/imageops_tables.h).
namespace {

// A change in the output for these cases fails here even where the result would still meet the
// definitions above.
TEST(RecordedOutputs, EveryOperationOnTheTablesGivesTheRecordedBytes) { ExpectTheRecordedBytes(); }

}  // namespace
