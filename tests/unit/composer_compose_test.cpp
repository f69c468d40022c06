// The composer's resample, view table and composition against the closed
// form and the worked examples, on in-memory image slots.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>

#include "composer/run.h"
#include "composer_fake.h"
#include "tools/tools.h"

namespace {

// The top byte is in no mask, so a pixel put together from these masks has 0 there, while a work
// pixel has 0xFF.
const unsigned kMask[3] = {0xFF0000u, 0x00FF00u, 0x0000FFu};

// Distinct, non-zero bytes in every channel of every work pixel.
unsigned WorkColor(int x, int y)
{
    // The unsigned products wrap by definition. Each remainder modulo 255 plus 1 lies in 1..255,
    // so a 0 channel in the output means that no work pixel reached it; WorkColor(0, 0) is
    // 0xFF010101.
    unsigned h = (unsigned)x * 2654435761u ^ (unsigned)y * 40503u;
    unsigned r = 1 + (h % 255), g = 1 + ((h >> 8) % 255), b = 1 + ((h >> 16) % 255);
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

// Writes whole words through the 32-bit table, so the slot must hold a 32-bit image. The size
// comes from the slot, which also suits a work image that a test made itself.
void FillWork()
{
    const ImageSlot &s = ZUL_ImageSlots[WORK_SLOT];
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) ZUL_Pixels32[WORK_SLOT][x + y * s.width] = WorkColor(x, y);
}

// A place outside the work image reads as 0, which the closed form relies on for views that start
// past the width and for row groups below the last work row.
unsigned WorkAt(int x, int y)
{
    const ImageSlot &s = ZUL_ImageSlots[WORK_SLOT];
    if (x < 0 || y < 0 || x >= s.width || y >= s.height) return 0;
    return ZUL_Pixels32[WORK_SLOT][x + y * s.width];
}

// Channels c0..c2 of three work pixels, as one output pixel.
unsigned FromWork(int x0, int x1, int x2, int y)
{
    return (WorkAt(x0, y) & kMask[0]) | (WorkAt(x1, y) & kMask[1]) | (WorkAt(x2, y) & kMask[2]);
}

// The composition's closed form for output pixel (x, r).
unsigned ClosedForm(const int *table, int x, int r)
{
    const int width = Composer.width;
    const int groups = Composer.height / 3;
    // Row r is row s of group j, and each step in s shifts the picture by one channel. At 800 x
    // 480 and pitch 17.33 with two views, x = 2, c = 0, r = 3 gives s = 0 and l = 6; table entry 6
    // + 480 - 3 = 483 holds view 1, so red comes from column 6 + 2400 = 2406 of work row 3.
    const int s = r % 3, j = r / 3;
    unsigned value = 0;
    for (int c = 0; c < 3; ++c) {
        int l = 3 * x + c - s;
        // Happens only in pixel 0, where c is below s: red stays 0 in the second row of a group,
        // red and green in the third.
        if (l < 0) continue;
        int view = table[3 * x + c + 3 * groups - r];
        value |= WorkAt(l + 3 * width * view, 3 * j) & kMask[c];
    }
    return value;
}

class ComposeTest : public ::testing::Test {
protected:
    // The image slots, the composer and the fake world are global, so a test would otherwise start
    // from what the one before it left behind.
    void SetUp() override { fake::Reset(); }

    // Start with the given source, then put distinct values into the work
    // image and compose again.
    void StartWithDistinctWork(int sourceWidth, int sourceHeight)
    {
        // The order matters: the start fills the work image from the source, so the pattern goes
        // in after it and a second composition carries it to the output. The table is built from
        // the pitch and view count that the run really uses.
        fake::DropSource(sourceWidth, sourceHeight);
        ASSERT_EQ(StartComposerRun(), 0);
        FillWork();
        ComposeOutput();
        fake::BuildViewTable(Composer.pitch, Composer.viewNum, table);
    }

    void ExpectClosedFormEverywhere()
    {
        const ImageSlot &out = ZUL_ImageSlots[OUTPUT_SLOT];
        int mismatches = 0;
        // Rows past the last whole group are left out, since the composition does not fill them.
        // The counter goes up only for a differing pixel and just the first four are printed,
        // which keeps a broken run readable.
        for (int r = 0; r < 3 * (Composer.height / 3); ++r)
            for (int x = 0; x < out.width; ++x)
                if (fake::Pixel(OUTPUT_SLOT, x, r) != ClosedForm(table, x, r) && ++mismatches < 5)
                    ADD_FAILURE() << "pixel (" << x << ", " << r << ")";
        EXPECT_EQ(mismatches, 0);
    }

    int table[VIEW_TABLE_SIZE];
};

// One view lasts 17.33 / 2 = 8.665 columns, so the view changes at the first whole column past
// each multiple: 9, 18, 26, 35. Further on, 56 * 8.665 = 485.24 puts a change between columns 485
// and 486.
TEST(ViewTable, PitchOf17_33WithTwoViewsAlternatesNineAndEightColumns)
{
    int table[VIEW_TABLE_SIZE];
    fake::BuildViewTable(17.33, 2, table);
    struct Run { int first, last, view; } runs[] = {{0, 8, 0}, {9, 17, 1}, {18, 25, 0}, {26, 34, 1}, {480, 485, 1}, {486, 493, 0}};
    for (const Run &run : runs)
        for (int j = run.first; j <= run.last; ++j) EXPECT_EQ(table[j], run.view) << "column " << j;
    EXPECT_EQ(table[485], 1);
    EXPECT_EQ(table[486], 0);
}

TEST(ViewTable, ExtremeParametersStayInsideTheViewRange)
{
    // These go to the ends of the number ranges: 5e9 / 2 is 2500000000, still above the largest
    // int, and 1e-300 asks for far more than one view per column.
    struct Case { double pitch; int viewNum; } cases[] = {
        {1e-300, 2}, {0.001, INT_MAX}, {1e300, 3}, {1.0, 1}, {17.33, 11520}, {5e9, 2},
    };
    int table[VIEW_TABLE_SIZE];
    for (const Case &c : cases) {
        fake::BuildViewTable(c.pitch, c.viewNum, table);
        for (int j = 0; j < VIEW_TABLE_SIZE; ++j) {
            ASSERT_GE(table[j], 0) << c.pitch << " " << c.viewNum;
            ASSERT_LT(table[j], c.viewNum) << c.pitch << " " << c.viewNum;
            ASSERT_LE(table[j], j) << "at most one step per column";
        }
    }
    // A step below one column moves every column to the next view.
    fake::BuildViewTable(0.001, INT_MAX, table);
    // With INT_MAX views there is no wrap within the table, so the entry equals its own column
    // number.
    EXPECT_EQ(table[11519], 11519);
    // A pitch far beyond the table keeps every column in view 0.
    fake::BuildViewTable(1e300, 3, table);
    EXPECT_EQ(table[11519], 0);
}

TEST_F(ComposeTest, ResampleStretchesEachPictureToThreeColumnsPerPixel)
{
    fake::DropSource(1600, 480);
    ASSERT_EQ(StartComposerRun(), 0);
    ASSERT_TRUE(ZUL_ImageSlots[WORK_SLOT].used);
    EXPECT_EQ(ZUL_ImageSlots[WORK_SLOT].width, 4800);
    EXPECT_EQ(ZUL_ImageSlots[WORK_SLOT].height, 480);
    EXPECT_EQ(Composer.subImageWidth, 800);
    // Each picture of 800 source columns fills 2400 work columns, a ratio of one third: work
    // columns 3 to 5 read source column 1.
    const double hr = 800 / 2400.0, vr = 480 / 480.0;
    for (int y : {0, 1, 239, 479})
        for (int x = 0; x < 4800; ++x)
            ASSERT_EQ(fake::Pixel(WORK_SLOT, x, y), fake::SourceColor((int)std::trunc(x * hr), (int)std::trunc(y * vr)))
                << x << ", " << y;
    // Picture 1 starts at work column 2400 with source column 800.
    EXPECT_EQ(fake::Pixel(WORK_SLOT, 2400, 5), fake::SourceColor(800, 5));
}

TEST_F(ComposeTest, ResampleOfASmallerSourceGivesBlackOutsideIt)
{
    // Three source rows for 480 work rows; a source of 5 columns read at
    // fractional ratios.
    fake::DropSource(5, 3);
    ASSERT_EQ(StartComposerRun(), 0);
    // The whole-number division gives each picture 5 / 2 = 2 columns. Work column 4799 then reads
    // trunc(3.999) = 3, and work row 479 reads trunc(2.99) = 2.
    const double hr = (5 / 2) / 2400.0, vr = 3 / 480.0;
    for (int y : {0, 200, 479})
        for (int x : {0, 1, 2399, 2400, 4799}) {
            int sx = (int)std::trunc(x * hr), sy = (int)std::trunc(y * vr);
            unsigned expected = sx < 5 && sy < 3 ? fake::SourceColor(sx, sy) : 0u;
            EXPECT_EQ(fake::Pixel(WORK_SLOT, x, y), expected) << x << ", " << y;
        }
}

TEST_F(ComposeTest, DefaultsOnA1600x480PairFollowTheClosedForm)
{
    StartWithDistinctWork(1600, 480);
    ASSERT_EQ(ZUL_ImageSlots[OUTPUT_SLOT].width, 800);
    ASSERT_EQ(ZUL_ImageSlots[OUTPUT_SLOT].height, 480);
    ExpectClosedFormEverywhere();
}

TEST_F(ComposeTest, WorkedExamplesOfRowsZeroOneAndThree)
{
    StartWithDistinctWork(1600, 480);
    // Row 0: pixels 0 and 1 from work columns 2400..2405 (view 1), pixels 2
    // and 3 from columns 6..11 (view 0).
    EXPECT_EQ(fake::Pixel(OUTPUT_SLOT, 0, 0), FromWork(2400, 2401, 2402, 0));
    // Pixel 1 uses table entries 483..485, the last ones of view 1, and pixel 2 uses 486..488,
    // already view 0. That is why the work column drops from 2405 to 6.
    EXPECT_EQ(fake::Pixel(OUTPUT_SLOT, 1, 0), FromWork(2403, 2404, 2405, 0));
    EXPECT_EQ(fake::Pixel(OUTPUT_SLOT, 2, 0), FromWork(6, 7, 8, 0));
    EXPECT_EQ(fake::Pixel(OUTPUT_SLOT, 3, 0), FromWork(9, 10, 11, 0));
    // Row 1: red of pixel 0 is 0, green and blue from columns 2400, 2401.
    unsigned p = fake::Pixel(OUTPUT_SLOT, 0, 1);
    // Row 1 shifts by one, so red of pixel 0 would need column -1. Green and blue use table
    // entries 480 and 481, both view 1, and columns 0 and 1 of that view.
    EXPECT_EQ(p & kMask[0], 0u);
    EXPECT_EQ(p, (WorkAt(2400, 0) & kMask[1]) | (WorkAt(2401, 0) & kMask[2]));
    // Row 2: red and green of pixel 0 are 0.
    EXPECT_EQ(fake::Pixel(OUTPUT_SLOT, 0, 2), WorkAt(2400, 0) & kMask[2]);
    // Row 3 reads the table from entry 477: pixel 2 from work columns
    // 2406..2408 of work row 3.
    EXPECT_EQ(fake::Pixel(OUTPUT_SLOT, 2, 3), FromWork(2406, 2407, 2408, 3));
}

TEST_F(ComposeTest, TheLastHeightMod3RowsKeepTheirContent)
{
    fake::DropSource(1600, 480);
    // 481 / 3 gives 160 groups, which end at row 479, so row 480 is the remainder. The text must
    // be in place before the start, which takes the height from it.
    fake::W().fields[ITEM_HEIGHT] = "481";
    ASSERT_EQ(StartComposerRun(), 0);
    ASSERT_EQ(ZUL_ImageSlots[OUTPUT_SLOT].height, 481);
    FillWork();
    ComposeOutput();
    fake::BuildViewTable(Composer.pitch, Composer.viewNum, table);
    for (int x = 0; x < 800; ++x) ASSERT_EQ(fake::Pixel(OUTPUT_SLOT, x, 480), 0u) << x;
    ExpectClosedFormEverywhere();
    // Whatever is there stays: the composition never writes that row.
    ZUL_Pixels32[OUTPUT_SLOT][480 * 800 + 17] = 0x123456;
    ComposeOutput();
    EXPECT_EQ(fake::Pixel(OUTPUT_SLOT, 17, 480), 0x123456u);
}

TEST_F(ComposeTest, ViewsAtOrAbovePicNumAreBlack)
{
    // Only the view count is raised, so the work image still holds two pictures in 4800 columns.
    // View 2 would begin at column 2 * 2400 = 4800, just past the last one.
    fake::W().fields[ITEM_VIEW_NUM] = "3";
    StartWithDistinctWork(1600, 480);
    ASSERT_EQ(Composer.viewNum, 3);
    const int groups = 160;
    int blackChannels = 0;
    for (int r = 0; r < 480; ++r)
        for (int x = 0; x < 800; ++x)
            for (int c = 0; c < 3; ++c) {
                // These channels are 0 whatever view the table names, so they would fail the
                // non-zero check below.
                if (3 * x + c - r % 3 < 0) continue;
                unsigned channel = fake::Pixel(OUTPUT_SLOT, x, r) & kMask[c];
                if (table[3 * x + c + 3 * groups - r] == 2) {
                    ASSERT_EQ(channel, 0u) << x << ", " << r << ", " << c;
                    ++blackChannels;
                } else {
                    ASSERT_NE(channel, 0u) << x << ", " << r << ", " << c;
                }
            }
    // Without this the test would also pass if view 2 never came up in the table.
    EXPECT_GT(blackChannels, 0);
    ExpectClosedFormEverywhere();
}

TEST_F(ComposeTest, WidthsAndPitchesOffTheDefaultsFollowTheClosedForm)
{
    // The heights cover a single row group, remainders of one row (10 and 1240) and of two (101).
    // Pitch 0.5 with two views makes a view 0.25 columns wide, less than one table step.
    struct Case { const char *width, *height, *pitch, *views; } cases[] = {
        {"1", "3", "17.33", "2"}, {"7", "10", "0.5", "2"}, {"333", "101", "4.2", "5"}, {"1920", "1240", "50", "2"},
    };
    for (const Case &c : cases) {
        // Reset empties the fields, so the texts of the case have to be written after it.
        fake::Reset();
        fake::W().fields[ITEM_WIDTH] = c.width;
        fake::W().fields[ITEM_HEIGHT] = c.height;
        fake::W().fields[ITEM_PITCH] = c.pitch;
        fake::W().fields[ITEM_VIEW_NUM] = c.views;
        SCOPED_TRACE(std::string(c.width) + "x" + c.height + " pitch " + c.pitch);
        StartWithDistinctWork(1000, 700);
        ExpectClosedFormEverywhere();
    }
}

TEST_F(ComposeTest, AWorkImageOfItsOwnSizeFollowsTheClosedForm)
{
    // A 32-bit image already in slot 1 whose width ends inside view 1 and
    // whose last row is a row group's first row.
    struct Case { int workWidth, workHeight; const char *width, *height; } cases[] = {
        {1000, 4, "333", "12"}, {1998, 9, "333", "9"}, {5, 400, "800", "480"}, {4800, 1, "800", "480"},
    };
    for (const Case &c : cases) {
        fake::Reset();
        SCOPED_TRACE(std::to_string(c.workWidth) + "x" + std::to_string(c.workHeight));
        // Made before the start, so that the run finds the slot in use and keeps this size. At
        // width 333 a view takes 999 columns, so 1000 work columns hold view 0 and one column of
        // view 1. With 4 work rows, groups 0 and 1 read rows 0 and 3 and the later groups are
        // black.
        ASSERT_EQ(fake::MakeImage(WORK_SLOT, "mine", 0, 0, c.workWidth, c.workHeight, 32), 0);
        fake::W().fields[ITEM_WIDTH] = c.width;
        fake::W().fields[ITEM_HEIGHT] = c.height;
        StartWithDistinctWork(1600, 480);
        ExpectClosedFormEverywhere();
    }
}

TEST_F(ComposeTest, SizesOffTheDefaultsResampleAndComposeByTheDefinitions)
{
    // Source sizes that stretch, shrink and barely cover the work image;
    // output sizes with and without a remainder of rows.
    struct Case { int sourceWidth, sourceHeight; const char *width, *height, *pitch, *views, *pics; } cases[] = {
        {1600, 480, "800", "480", "17.33", "2", "2"}, {5, 3, "13", "7", "3.1", "3", "2"},
        {3000, 200, "333", "101", "4.2", "4", "3"},    {99, 1240, "1920", "1240", "50", "2", "2"},
        {4000, 50, "17", "9", "0.7", "5", "4"},        {2, 2, "1", "3", "1", "1", "1"},
    };
    for (const Case &c : cases) {
        // The source size differs from case to case and MakeImage refuses a slot in use, so slot 0
        // must be freed before the next DropSource.
        fake::Reset();
        fake::W().fields[ITEM_WIDTH] = c.width;
        fake::W().fields[ITEM_HEIGHT] = c.height;
        fake::W().fields[ITEM_PITCH] = c.pitch;
        fake::W().fields[ITEM_VIEW_NUM] = c.views;
        fake::W().fields[ITEM_PIC_NUM] = c.pics;
        SCOPED_TRACE(std::to_string(c.sourceWidth) + "x" + std::to_string(c.sourceHeight) + " to " + c.width + "x" +
                     c.height);
        fake::DropSource(c.sourceWidth, c.sourceHeight);
        ASSERT_EQ(StartComposerRun(), 0);
        const ImageSlot &w = ZUL_ImageSlots[WORK_SLOT];
        // The 3.0 keeps the division in double. The 3000 x 200 source with three pictures gives
        // 1000 / 999 across and 200 / 101 down.
        const double hr = Composer.subImageWidth / (3.0 * Composer.width);
        const double vr = (double)Composer.sourceHeight / Composer.height;
        int wrong = 0;
        for (int y = 0; y < w.height; ++y)
            for (int x = 0; x < w.width; ++x) {
                int sx = (int)std::trunc(x * hr), sy = (int)std::trunc(y * vr);
                unsigned expected = sx < c.sourceWidth && sy < c.sourceHeight ? fake::SourceColor(sx, sy) : 0u;
                if (fake::Pixel(WORK_SLOT, x, y) != expected) ++wrong;
            }
        EXPECT_EQ(wrong, 0) << "resample";
        // The pattern overwrites the resampled picture, so this can only follow the check above.
        FillWork();
        ComposeOutput();
        fake::BuildViewTable(Composer.pitch, Composer.viewNum, table);
        ExpectClosedFormEverywhere();
    }
}

TEST_F(ComposeTest, TheCompositionLeavesThePenOnItsLastWrite)
{
    // 479 / 3 gives 159 groups, numbered 0 to 158, so the last row written is 3 * 158 + 2 = 476.
    fake::W().fields[ITEM_HEIGHT] = "479";
    StartWithDistinctWork(1600, 480);
    EXPECT_EQ(PenX, 799);
    EXPECT_EQ(PenY, 476) << "the last row group ends at row 3 x 159 + 2";
}

TEST_F(ComposeTest, PrintoutShowsPitchDtAndCounts)
{
    StartWithDistinctWork(1600, 480);
    // dt is pitch / view_num, 17.33 / 2. Two compositions have run by now, but the window is
    // cleared for each, so the text appears once.
    EXPECT_EQ(fake::W().text, "pitch: 17.330000\ndt: 8.665000\npic_num: 2\nview_num: 2\n");
}

TEST_F(ComposeTest, SelectionsLeaveTheOutputCurrentWithTheHistoryOfTheLoops)
{
    fake::DropSource(1600, 480);
    ZUL_CurrentImage = 7;
    ASSERT_EQ(StartComposerRun(), 0);
    // Row groups select the work image, then the output image.
    EXPECT_EQ(ZUL_CurrentImage, OUTPUT_SLOT);
    // Entry 0 is the image that was current before the last selection. The run ends with work,
    // then output, so the list, newest first, starts with the work image; the 7 has been pushed
    // out.
    const int expected[8] = {1, 2, 1, 2, 1, 2, 1, 2};
    EXPECT_EQ(0, std::memcmp(ZUL_ImageHistory, expected, sizeof expected));

    // The resample alone selects the source for each read and the work image
    // for each write.
    ResampleWorkImage();
    EXPECT_EQ(ZUL_CurrentImage, WORK_SLOT);
    const int afterResample[8] = {0, 1, 0, 1, 0, 1, 0, 1};
    EXPECT_EQ(0, std::memcmp(ZUL_ImageHistory, afterResample, sizeof afterResample));
}

TEST_F(ComposeTest, FastLoopsMatchPixelByPixelFrameworkAccess)
{
    // The resample and composition written the plain way, through the
    // framework's bounds-checked pixel calls and a selection per access.
    fake::DropSource(37, 11);
    fake::W().fields[ITEM_WIDTH] = "13";
    fake::W().fields[ITEM_HEIGHT] = "8";
    fake::W().fields[ITEM_PIC_NUM] = "3";
    ASSERT_EQ(StartComposerRun(), 0);
    const ImageSlot work = ZUL_ImageSlots[WORK_SLOT];
    std::vector<unsigned> fast(ZUL_Pixels32[WORK_SLOT], ZUL_Pixels32[WORK_SLOT] + work.width * work.height);

    ZUL_CurrentImage = 5;
    // Clears the fast result, so that the plain loop can match it only by its own writes.
    std::memset(ZUL_Pixels32[WORK_SLOT], 0, sizeof(unsigned) * work.width * work.height);
    const double hr = Composer.subImageWidth / (3.0 * Composer.width);
    const double vr = (double)Composer.sourceHeight / Composer.height;
    for (int y = 0; y < Composer.height; ++y)
        for (int x = 0; x < 3 * Composer.picNum * Composer.width; ++x) {
            ComposerCalls.selectImage(SOURCE_SLOT);
            int v = ZUL_GetPixel((int)std::trunc(x * hr), (int)std::trunc(y * vr));
            ComposerCalls.selectImage(WORK_SLOT);
            ZUL_PutPixel(x, y, v);
        }
    std::vector<unsigned> plain(ZUL_Pixels32[WORK_SLOT], ZUL_Pixels32[WORK_SLOT] + work.width * work.height);
    EXPECT_EQ(fast, plain);
    int plainCurrent = ZUL_CurrentImage;
    int plainHistory[8];
    std::memcpy(plainHistory, ZUL_ImageHistory, sizeof plainHistory);
    const int plainPenX = PenX, plainPenY = PenY;

    // The same starting image as for the plain loop and a cleared pen, so a matching end state
    // must come from ResampleWorkImage itself.
    ZUL_CurrentImage = 5;
    PenX = PenY = 0;
    ResampleWorkImage();
    EXPECT_EQ(PenX, plainPenX);
    EXPECT_EQ(PenY, plainPenY);
    EXPECT_EQ(ZUL_CurrentImage, plainCurrent);
    EXPECT_EQ(0, std::memcmp(ZUL_ImageHistory, plainHistory, sizeof plainHistory));
    std::vector<unsigned> again(ZUL_Pixels32[WORK_SLOT], ZUL_Pixels32[WORK_SLOT] + work.width * work.height);
    EXPECT_EQ(again, plain);
}

TEST_F(ComposeTest, AnEightBitWorkAndOutputTakeLowBytesWithoutOverrun)
{
    // Slots 1 and 2 already hold 8-bit images of other sizes: they are used
    // as they are.
    fake::DropSource(1600, 480);
    // The slot is far smaller than the 4800 x 480 of the settings, so the loops have to stop at
    // its own edges.
    ASSERT_EQ(fake::MakeImage(WORK_SLOT, "mine", 0, 0, 101, 7, 8), 0);
    ASSERT_EQ(fake::MakeImage(OUTPUT_SLOT, "mine too", 0, 0, 5, 5, 8), 0);
    ASSERT_EQ(StartComposerRun(), 0);
    EXPECT_EQ(ZUL_ImageSlots[WORK_SLOT].width, 101);
    const unsigned char *work = ZUL_Pixels8[WORK_SLOT];
    // Work row 0, column 4: source pixel (trunc(4 * 800 / 2400), 0).
    EXPECT_EQ(work[4], (unsigned char)fake::SourceColor(1, 0));
    // Output pixel (2, 0) from work columns 6..8 (view 0) masked to the
    // channels; the output keeps the low byte, which is the blue channel.
    const unsigned char *out = ZUL_Pixels8[OUTPUT_SLOT];
    // Blue of pixel 2 has l = 3 * 2 + 2 = 8 and table entry 488, view 0. Work column 8 was read
    // from source column 2, so both bytes are 2.
    EXPECT_EQ(out[2], (unsigned char)(work[8]));
    EXPECT_EQ(out[0], 0) << "view 1 lands beyond the 101 work columns";
}

TEST_F(ComposeTest, APicNumWhoseWorkImageCannotBeMadeIsRefusedAtStart)
{
    fake::DropSource(1600, 480);
    fake::W().fields[ITEM_PIC_NUM] = "1000000000";
    ASSERT_EQ(StartComposerRun(), 0);
    EXPECT_EQ(Composer.picNum, 2);
    // The refused number is also replaced in the input box, so field and setting agree again.
    EXPECT_EQ(fake::W().fields[ITEM_PIC_NUM], "2");
    ASSERT_TRUE(ZUL_ImageSlots[WORK_SLOT].used);
    EXPECT_EQ(ZUL_ImageSlots[WORK_SLOT].width, 4800);
    EXPECT_EQ(ZUL_CurrentImage, OUTPUT_SLOT);
    fake::W().presses[BUTTON_VIEW_PLUS] = 1;
    EXPECT_EQ(ComposerControlPass(), 0);
    EXPECT_EQ(Composer.viewNum, 3);
}

TEST_F(ComposeTest, AWorkImageTooBigForTheSlotIsRefusedAndTheOldOneKept)
{
    StartWithDistinctWork(1600, 480);
    // This output was composed from the pattern. A work image that had been remade or resampled
    // would change it at the next composition, so the comparison at the end vouches for the work
    // image too.
    std::vector<unsigned> before(ZUL_Pixels32[OUTPUT_SLOT], ZUL_Pixels32[OUTPUT_SLOT] + 800 * 480);
    fake::W().fields[ITEM_PIC_NUM] = "2147483647";
    EXPECT_EQ(ComposerControlPass(), 0);
    EXPECT_EQ(Composer.picNum, 2);
    ASSERT_TRUE(ZUL_ImageSlots[WORK_SLOT].used);
    EXPECT_EQ(Composer.subImageWidth, 800);
    fake::W().presses[18] = 1;
    EXPECT_EQ(ComposerControlPass(), 0);
    std::vector<unsigned> after(ZUL_Pixels32[OUTPUT_SLOT], ZUL_Pixels32[OUTPUT_SLOT] + 800 * 480);
    EXPECT_EQ(after, before);
}

TEST_F(ComposeTest, FailedCreationsLeaveWritesWithoutEffect)
{
    fake::DropSource(1600, 480);
    std::vector<unsigned> source(ZUL_Pixels32[SOURCE_SLOT], ZUL_Pixels32[SOURCE_SLOT] + 1600 * 480);
    // Set only after DropSource, which makes its image through the same MakeImage and would fail
    // as well. Selecting an absent image leaves the current one as it was, here slot 0, which is
    // why the source is compared afterwards.
    fake::W().failCreate = 3;
    ASSERT_EQ(StartComposerRun(), 0);
    EXPECT_FALSE(ZUL_ImageSlots[WORK_SLOT].used);
    EXPECT_FALSE(ZUL_ImageSlots[OUTPUT_SLOT].used);
    std::vector<unsigned> after(ZUL_Pixels32[SOURCE_SLOT], ZUL_Pixels32[SOURCE_SLOT] + 1600 * 480);
    EXPECT_EQ(source, after) << "writes meant for absent images must not land in the source";
    EXPECT_EQ(ComposerControlPass(), 0);
}

} // namespace
