// The built-in font at any size and the calibration pattern's pictures: a
// digit is exactly as tall as asked, and every view has a colour and a
// number of its own.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "composer/console/calibrate.h"
#include "composer/console/lettering.h"

namespace {

TEST(Lettering, EveryDigitIsExactlyAsTallAsAskedAndCellsStayInTheirRows)
{
    for (int h : {9, 10, 14, 35, 36, 71, 142}) {
        // The zeroed margin of two pixels around the three cells lets ink that strays just outside
        // the cell rows show up in the checks below.
        const int rows = h + LetteringAbove(h) + LetteringBelow(h) + 4, width = 3 * LetteringAdvance(h) + 4;
        for (char digit = '0'; digit <= '9'; ++digit) {
            const char text[] = {digit, '.', 'p', 0};
            std::vector<unsigned> pixels((size_t)rows * width, 0u);
            const int top = 2 + LetteringAbove(h);
            DrawLettering(pixels.data(), width, rows, (size_t)width, 2, top, h, text, 1u);
            // Rows are scanned downwards, so the first ink sets a top and the latest a bottom; a
            // digit without ink leaves -1 and fails.
            int first = -1, last = -1, cellTop = -1, cellBottom = -1;
            for (int y = 0; y < rows; ++y)
                for (int x = 0; x < width; ++x) {
                    if (!pixels[(size_t)y * width + x]) continue;
                    if (cellTop < 0) cellTop = y;
                    cellBottom = y;
                    // Only the first cell measures the digit: the p's descender would add to the
                    // height.
                    if (x < 2 + LetteringAdvance(h)) {
                        if (first < 0) first = y;
                        last = y;
                    }
                }
            SCOPED_TRACE(std::string(1, digit) + " at " + std::to_string(h));
            EXPECT_EQ(first, top);
            EXPECT_EQ(last - first + 1, h);
            EXPECT_GE(cellTop, top - LetteringAbove(h));
            EXPECT_LT(cellBottom, top + h + LetteringBelow(h)) << "the p's descender stays in the cell";
        }
    }
    // The point takes as wide a cell as a digit: five characters of 8 columns give 40.
    EXPECT_EQ(LetteringWidth(9, "17.35"), 5 * 8);
}

TEST(Calibration, ViewsHaveTheirOwnColoursAndNumbersAndView0IsRed)
{
    EXPECT_EQ(CalibrationColour(0, 5), 0xFF0000u);
    EXPECT_EQ(CalibrationColour(1, 3), 0x00FF00u);
    EXPECT_EQ(CalibrationColour(2, 3), 0x0000FFu);
    std::set<unsigned> colours;
    for (int v = 0; v < 64; ++v) colours.insert(CalibrationColour(v, 64));
    EXPECT_EQ(colours.size(), 64u);
    const int w = 90, h = 60;
    std::set<std::vector<unsigned>> pictures;
    for (int v = 0; v < 12; ++v) {
        // The fill is not black, so a black frame pixel below must have been drawn.
        std::vector<unsigned> pixels((size_t)w * h, 0x123456u);
        CalibrationPicture(v, 12, w, h, pixels.data(), (size_t)w);
        // Whole-number division gives 2: rows 0 and 1 and rows 58 and 59 are frame, and (2, 2) is
        // the first pixel inside it.
        const int border = 60 / 25;
        EXPECT_EQ(pixels[(size_t)(border - 1) * w + w / 2], 0u);
        EXPECT_EQ(pixels[(size_t)border * w + border], CalibrationColour(v, 12));
        EXPECT_EQ(pixels[(size_t)(h - border) * w + w - 1], 0u);
        pictures.insert(pixels);
    }
    EXPECT_EQ(pictures.size(), 12u);
    int pw, ph;
    CalibrationPictureSize(4, 1920, 1080, &pw, &ph);
    EXPECT_EQ(pw, 1920);
    EXPECT_EQ(ph, 1080);
    // Eight such pictures would hold 9600000000 pixels, so each must shrink to at most 2^25 / 8 =
    // 4194304; the ratio's tolerance allows for rounding to whole pixels.
    CalibrationPictureSize(8, 40000, 30000, &pw, &ph);
    EXPECT_LE(8.0 * pw * ph, (double)(1 << 25));
    EXPECT_NEAR((double)pw / ph, 4.0 / 3, 0.01);
}

} // namespace
