// Whole-image operations through the real tools menu: test patterns,
// invert, flips, quarter turns, scalings and clipping, and what a resize or
// an allocation that fails leaves behind; what TrueType text leaves of the
// pixels it does not draw.
#include <gtest/gtest.h>
#include <atomic>
#include <vector>
#include "imageops_support.h"
#include "tests/unit/imageops_reference.h"
#include "tests/unit/imageops_tables.h"
#include "tools/imageops_win.h"
#include "tools/imagetext.h"
#include "tools/resample.h"

using namespace opstest;
using imagetest::Create32;
using imagetest::Create8;

namespace {

// Copies the slot's colour words out on the worker, so a test can keep a state and compare it
// after the next command has overwritten the pixels. Valid for 32-bit images only: it reads width
// times height words with no row padding. The local vector is filled by reference and returned
// straight after, so this relies on OnWorker coming back only once the lambda has run.
std::vector<unsigned> Words(int index)
{
    std::vector<unsigned> words;
    gui::OnWorker([&] {
        const ImageSlot &s = ZUL_ImageSlots[index];
        words.assign(ZUL_Pixels32[index], ZUL_Pixels32[index] + s.width * s.height);
    });
    return words;
}

// Distinct colour words with 0xFF in the fourth byte, as a loaded file has.
void FillLoadedLike(int index)
{
    // 977 is odd, so the low 24 bits of i * 977 differ for every pixel of an image below 2^24
    // pixels. In a wide image the sum can carry past the colour bytes, but the OR has already set
    // the whole fourth byte, so it stays 0xFF.
    gui::OnWorker([=] {
        const ImageSlot &s = ZUL_ImageSlots[index];
        for (int i = 0; i < s.width * s.height; i++)
            ZUL_Pixels32[index][i] = 0xFF000000u | (0x00103050u + static_cast<unsigned>(i) * 977u);
    });
}

// True means only that the menu command was chosen. The operation itself runs later, so each
// caller waits for a pixel, a size or a counter before it looks at the result.
bool Process(int index, int item)
{
    return ChooseToolsCommand(index, {TOOLS_PROCESS, item});
}

TEST(ImageOps, PatternsFromTheMenu)
{
    gui::RunFramework(nullptr, nullptr, [] {
        ASSERT_EQ(Create32(3, "rgb", 256, 256, 100, 300, 100), 0);
        ASSERT_EQ(Create32(4, "other", 120, 80, 100, 700, 100), 0);
        ASSERT_TRUE(ChooseToolsCommand(3, {TOOLS_PATTERN, 0}));
        // For pixel (255, 255), 255 * 255 / 256 is 254, or 0xFE, in red and green, while blue has
        // fallen from 255 at (0, 0) to 1.
        ASSERT_TRUE(gui::WaitFor([] { return tooltest::Pixel32(3, 255, 255) == 0x00FEFE01u; }));
        EXPECT_EQ(tooltest::Pixel32(3, 0, 0), 0x000000FFu);
        EXPECT_EQ(ZUL_CurrentImage, 3);  // the selecting lookup
        ASSERT_TRUE(ChooseToolsCommand(3, {TOOLS_PATTERN, 2}));
        ASSERT_TRUE(gui::WaitFor([] { return tooltest::Pixel32(3, 100, 150) == 0x002F641Cu; }));
        EXPECT_EQ(tooltest::Pixel32(3, 128, 128), 0u);

        ASSERT_EQ(Create8(5, "grey", 120, 40, 100, 300, 500), 0);
        // Every palette entry is first set to one colour, so the grey ramp found below can only
        // come from the pattern command and not from the palette the image was created with.
        gui::OnWorker([] {
            int colors[256];
            for (int i = 0; i < 256; i++)
                colors[i] = 0x00FF0000;
            ZUL_SetPalette(colors, 256);
        });
        ASSERT_TRUE(ChooseToolsCommand(5, {TOOLS_PATTERN, 5}));
        // At x = 119 of 120 the falling ramp gives 255 - 252 = 3. The outcome is stored rather
        // than asserted at once, so that the palette can be read first and shown in the failure
        // message.
        const bool drawn = gui::WaitFor([] { return Pixel8(5, 119, 39) == 255 - 119 * 255 / 120; });
        int colors[256];
        gui::OnWorker([&] { ZUL_GetPalette(colors); });
        ASSERT_TRUE(drawn) << "pixel (119, 39) " << Pixel8(5, 119, 39) << ", (0, 0) " << Pixel8(5, 0, 0)
                           << ", entry 1 " << std::hex << colors[1] << ", current image " << std::dec
                           << ZUL_CurrentImage;
        // The top row rises from left to right, 60 * 255 / 120 = 127, whereas the bottom row
        // checked above falls.
        EXPECT_EQ(Pixel8(5, 60, 0), 60 * 255 / 120);
        for (int i = 0; i < 256; i++)
            ASSERT_EQ(colors[i], i * 0x010101) << i;
        // A colour pattern on an 8-bit image keeps the blue byte.
        ASSERT_TRUE(ChooseToolsCommand(5, {TOOLS_PATTERN, 0}));
        ASSERT_TRUE(gui::WaitFor([] { return Pixel8(5, 0, 0) == 255; }));
        // Blue falls with x + y over width + height: 119 + 39 = 158 of 160 gives 255 - 251 = 4.
        EXPECT_EQ(Pixel8(5, 119, 39), 255 - (158 * 255) / 160);
    });
}

TEST(ImageOps, InvertAndFlipsGiveColourWords)
{
    gui::RunFramework(nullptr, nullptr, [] {
        ASSERT_EQ(Create32(3, "ops", 40, 30, 300, 300, 100), 0);
        FillLoadedLike(3);
        const std::vector<unsigned> old = Words(3);
        ASSERT_TRUE(Process(3, PROCESS_INVERT));
        // The first word goes from 0xFF103050 to 0x00EFCFAF. Its fourth byte was 0xFF before the
        // command, so the wait cannot end on the old contents.
        ASSERT_TRUE(gui::WaitFor([&] { return Words(3)[0] == (~old[0] & 0x00FFFFFFu); }));
        std::vector<unsigned> inverted = Words(3);
        for (size_t i = 0; i < old.size(); i++)
            ASSERT_EQ(inverted[i], ~old[i] & 0x00FFFFFFu) << i;

        ASSERT_TRUE(Process(3, PROCESS_HORZ));
        // Index 39 is the last pixel of the first 40-pixel row, which a horizontal flip brings to
        // the front.
        ASSERT_TRUE(gui::WaitFor([&] { return Words(3)[0] == inverted[39]; }));
        std::vector<unsigned> flipped = Words(3);
        for (int y = 0; y < 30; y++)
            for (int x = 0; x < 40; x++)
                ASSERT_EQ(flipped[x + y * 40], inverted[39 - x + y * 40]) << x << "," << y;
        // A second flip must restore the image exactly. It also gives the vertical flip below the
        // same starting point, so its expected values can be taken from the inverted copy too.
        ASSERT_TRUE(Process(3, PROCESS_HORZ));
        ASSERT_TRUE(gui::WaitFor([&] { return Words(3) == inverted; }));

        ASSERT_TRUE(Process(3, PROCESS_VERT));
        ASSERT_TRUE(gui::WaitFor([&] { return Words(3)[0] == inverted[29 * 40]; }));
        flipped = Words(3);
        for (int y = 0; y < 30; y++)
            for (int x = 0; x < 40; x++)
                ASSERT_EQ(flipped[x + y * 40], inverted[x + (29 - y) * 40]) << x << "," << y;

        ASSERT_EQ(Create8(4, "grey", 41, 30, 300, 700, 100), 0);
        // Rows of an 8-bit image are padded to a multiple of four bytes, so 41 pixels take 44. A
        // flip that mirrored the stride instead of the width would bring padding into column 0.
        // The largest value is 40 * 3 + 29 = 149, so no byte wraps and each expected value can be
        // worked out directly.
        gui::OnWorker([] {
            for (int y = 0; y < 30; y++)
                for (int x = 0; x < 41; x++)
                    ZUL_Pixels8[4][y * 44 + x] = static_cast<unsigned char>(x * 3 + y);
        });
        ASSERT_TRUE(Process(4, PROCESS_HORZ));
        ASSERT_TRUE(gui::WaitFor([] { return Pixel8(4, 0, 0) == 40 * 3; }));
        EXPECT_EQ(Pixel8(4, 40, 29), 29);
        ASSERT_TRUE(Process(4, PROCESS_INVERT));
        ASSERT_TRUE(gui::WaitFor([] { return Pixel8(4, 0, 0) == 255 - 40 * 3; }));
    });
}

// Distinct colour words whose fourth bytes differ too: what copies keep.
void FillWithFourthBytes(int index)
{
    // The fourth byte runs from 1 to 251, so it is never zero and a copy that drops it is noticed.
    // The remainder is at most 0x00EFCFAE, which added to 0x00103050 gives 0x00FFFFFE, so the
    // colour part cannot carry into the fourth byte.
    gui::OnWorker([=] {
        const ImageSlot &s = ZUL_ImageSlots[index];
        for (int i = 0; i < s.width * s.height; i++)
            ZUL_Pixels32[index][i] = (static_cast<unsigned>(i % 251 + 1) << 24) | (0x00103050u + static_cast<unsigned>(i) * 977u % 0x00EFCFAFu);
    });
}

// Flips, turns and Clipping are copies: every whole word moves, the fourth
// byte with it; the menu's corners move as each operation says.
TEST(ImageOps, CopiesKeepWholeWords)
{
    gui::RunFramework(nullptr, nullptr, [] {
        // Width and height differ, so an operation that mixes them up gives a wrong size or wrong
        // words. Both are odd, so each flip also has a middle column or row that has to stay where
        // it is.
        const int w = 9, h = 7;
        ASSERT_EQ(Create32(3, "words", w, h, 1000, 300, 100), 0);
        FillWithFourthBytes(3);
        const std::vector<unsigned> old = Words(3);
        ASSERT_TRUE(Process(3, PROCESS_HORZ));
        ASSERT_TRUE(gui::WaitFor([&] { return Words(3)[0] == old[w - 1]; }));
        std::vector<unsigned> now = Words(3);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                ASSERT_EQ(now[x + y * w], old[w - 1 - x + y * w]) << x << "," << y;
        ASSERT_TRUE(Process(3, PROCESS_HORZ));
        ASSERT_TRUE(gui::WaitFor([&] { return Words(3) == old; }));
        ASSERT_TRUE(Process(3, PROCESS_VERT));
        ASSERT_TRUE(gui::WaitFor([&] { return Words(3)[0] == old[(h - 1) * w]; }));
        now = Words(3);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                ASSERT_EQ(now[x + y * w], old[x + (h - 1 - y) * w]) << x << "," << y;
        ASSERT_TRUE(Process(3, PROCESS_VERT));
        ASSERT_TRUE(gui::WaitFor([&] { return Words(3) == old; }));

        ASSERT_TRUE(Process(3, PROCESS_RIGHT));
        // The new size does not by itself show that the pixels are in place, so the worker queue
        // is drained before they are compared.
        ASSERT_TRUE(WaitSize(3, h, w));
        ASSERT_TRUE(gui::WorkerQueueDrained());
        EXPECT_EQ(Words(3), reference::Turned(old.data(), 32, w, h, true));
        // The left turn starts from the right-turned image, so together they have to give back the
        // first words, fourth bytes included.
        ASSERT_TRUE(Process(3, PROCESS_LEFT));
        ASSERT_TRUE(WaitSize(3, w, h));
        ASSERT_TRUE(gui::WorkerQueueDrained());
        EXPECT_EQ(Words(3), old);

        ASSERT_TRUE(ChooseToolsCommand(3, {TOOLS_CLIPPING}));
        // Both clicked corners belong to the clip: columns 1 to 5 and rows 2 to 6 make 5 x 5. Its
        // first pixel is old[1 + 2 * 9] = old[19], its last old[5 + 6 * 9] = old[59]. The result
        // goes to slot 0 and is named after the corners.
        ASSERT_TRUE(ClickTwoPoints(3, {1, 2}, {5, 6}));
        ASSERT_TRUE(WaitSize(0, 5, 5));
        ASSERT_TRUE(gui::WorkerQueueDrained());
        EXPECT_EQ(Name(0), "(1,2)-(5,6)");
        const std::vector<unsigned> clip = Words(0);
        for (int y = 0; y < 5; y++)
            for (int x = 0; x < 5; x++)
                EXPECT_EQ(clip[x + y * 5], old[1 + x + (2 + y) * w]) << x << "," << y;
    });
}

// The corners of a loaded 7 x 5 file move as each operation says; whatever
// the file leaves in the fourth byte, the scalings and Invert give colour
// words.
TEST(ImageOps, OperationsOnALoadedFile)
{
    gui::RunFramework(nullptr, nullptr, [] {
        const std::string path = gui::TestDataPath("pattern7x5.png");
        ASSERT_EQ(Create32(3, "file", 7, 5, 1000, 300, 100), 0);
        // ZUL_LoadImage is given no slot: the file lands in the image created just before.
        // Creating and loading therefore have to stay next to each other, here and for the two
        // images below.
        ASSERT_EQ(gui::OnWorkerResult([&] { return ZUL_LoadImage(path.c_str(), 0, 0); }), 0);
        ASSERT_EQ(tooltest::Pixel32(3, 0, 0) & 0x00FFFFFFu, 0x00FF0000u);  // red top left
        ASSERT_EQ(tooltest::Pixel32(3, 6, 0) & 0x00FFFFFFu, 0x000000FFu);  // blue top right
        ASSERT_TRUE(Process(3, PROCESS_HORZ));
        ASSERT_TRUE(gui::WaitFor([] { return (tooltest::Pixel32(3, 0, 0) & 0x00FFFFFFu) == 0x000000FFu; }));
        ASSERT_TRUE(Process(3, PROCESS_RIGHT));
        ASSERT_TRUE(WaitSize(3, 5, 7));
        ASSERT_TRUE(gui::WorkerQueueDrained());
        // The flip has put blue at (0, 0). With height 5, new (4, 0) comes from old (0, 5 - 1 - 4)
        // = (0, 0).
        EXPECT_EQ(tooltest::Pixel32(3, 4, 0) & 0x00FFFFFFu, 0x000000FFu);  // old (0, 0) goes to the top right

        ASSERT_EQ(Create32(4, "file", 7, 5, 1000, 300, 400), 0);
        ASSERT_EQ(gui::OnWorkerResult([&] { return ZUL_LoadImage(path.c_str(), 0, 0); }), 0);
        ASSERT_TRUE(Process(4, PROCESS_SIZE_200));
        ASSERT_TRUE(WaitSize(4, 14, 10));
        ASSERT_TRUE(gui::WorkerQueueDrained());
        // The whole word is compared here, without the mask used on the loaded pixels, because a
        // scaling has to clear the fourth byte.
        EXPECT_EQ(tooltest::Pixel32(4, 13, 9), 0x00FFFFFFu);  // white bottom right
        EXPECT_EQ(WordsWithFourthByte(4), 0);

        ASSERT_EQ(Create32(5, "file", 7, 5, 1000, 800, 100), 0);
        ASSERT_EQ(gui::OnWorkerResult([&] { return ZUL_LoadImage(path.c_str(), 0, 0); }), 0);
        ASSERT_TRUE(ChooseToolsCommand(5, {TOOLS_CLIPPING}));
        ASSERT_TRUE(ClickTwoPoints(5, {0, 3}, {2, 4}));
        ASSERT_TRUE(WaitSize(0, 3, 2));
        ASSERT_TRUE(gui::WorkerQueueDrained());
        EXPECT_EQ(Name(0), "(0,3)-(2,4)");
        // Row 1 of the clip is row 3 + 1 = 4 of the file, its bottom row.
        EXPECT_EQ(tooltest::Pixel32(0, 0, 1) & 0x00FFFFFFu, 0x0000FF00u);  // green bottom left
        // Clipping made a new image and left the source in slot 5, so the source can still be
        // inverted, and it is addressed by its own index.
        ASSERT_TRUE(Process(5, PROCESS_INVERT));
        ASSERT_TRUE(gui::WaitFor([] { return tooltest::Pixel32(5, 6, 4) == 0u; }));  // white inverted
        EXPECT_EQ(WordsWithFourthByte(5), 0);
    });
}

TEST(ImageOps, QuarterTurnsKeepTheWindowPlaceAndMapPixels)
{
    gui::RunFramework(nullptr, nullptr, [] {
        ASSERT_EQ(Create32(3, "turn", 40, 30, 300, 300, 100), 0);
        FillLoadedLike(3);
        const std::vector<unsigned> old = Words(3);
        // The size of the window changes with the turn, so only the left and top edges are
        // compared later.
        const RECT before = gui::WindowRect(Slot(3).hwnd);
        ASSERT_TRUE(Process(3, PROCESS_RIGHT));
        ASSERT_TRUE(WaitSize(3, 30, 40));
        ASSERT_TRUE(gui::WorkerQueueDrained());
        const std::vector<unsigned> right = Words(3);
        // New (x, y) = old (y, h - 1 - x): the top-left is the old bottom-left.
        for (int y = 0; y < 40; y++)
            for (int x = 0; x < 30; x++)
                ASSERT_EQ(right[x + y * 30], old[y + (29 - x) * 40]) << x << "," << y;
        const RECT after = gui::WindowRect(Slot(3).hwnd);
        EXPECT_EQ(after.left, before.left);
        EXPECT_EQ(after.top, before.top);
        EXPECT_EQ(Name(3), "turn");

        ASSERT_TRUE(Process(3, PROCESS_LEFT));
        ASSERT_TRUE(WaitSize(3, 40, 30));
        ASSERT_TRUE(gui::WorkerQueueDrained());
        const std::vector<unsigned> back = Words(3);
        EXPECT_EQ(back, old);

        ASSERT_EQ(Create8(4, "grey", 41, 30, 300, 700, 100), 0);
        // The stride is 44 for 41 pixels, and the largest value is 40 * 5 + 29 = 229, so no byte
        // wraps. The turned image is 30 wide, which pads to 32: source and destination have
        // different paddings.
        gui::OnWorker([] {
            for (int y = 0; y < 30; y++)
                for (int x = 0; x < 41; x++)
                    ZUL_Pixels8[4][y * 44 + x] = static_cast<unsigned char>(x * 5 + y);
        });
        ASSERT_TRUE(Process(4, PROCESS_LEFT));
        ASSERT_TRUE(WaitSize(4, 30, 41));
        ASSERT_TRUE(gui::WorkerQueueDrained());
        // New (x, y) = old (w - 1 - y, x): the top-left is the old top-right.
        EXPECT_EQ(Pixel8(4, 0, 0), 40 * 5);
        // With x = 29 and y = 40 the source is old (41 - 1 - 40, 29) = (0, 29), the bottom-left
        // pixel.
        EXPECT_EQ(Pixel8(4, 29, 40), 0 * 5 + 29);
    });
}

TEST(ImageOps, TurnThatCannotBeShownKeepsTheImage)
{
    gui::RunFramework(nullptr, nullptr, [] {
        // The image fits on the screen as it is, but a quarter turn would make it taller than the
        // screen. That needs a screen over 40 pixels wider than it is high, and the assertion
        // stops the test where this does not hold.
        const int width = GetSystemMetrics(SM_CXSCREEN) - 40;
        ASSERT_GT(width, GetSystemMetrics(SM_CYSCREEN));
        ASSERT_EQ(Create32(3, "wide", width, 60, 100, 0, 100), 0);
        FillLoadedLike(3);
        const std::vector<unsigned> old = Words(3);
        HWND window = Slot(3).hwnd;
        int result = -1;
        // RotateImage is called directly because the menu gives no result back. Here 2 reports a
        // turn that could not be shown, and the unchanged window handle, width and words show that
        // the old image survived it.
        gui::OnWorker([&] { result = RotateImage(3, 1); });
        EXPECT_EQ(result, 2);
        EXPECT_EQ(Slot(3).hwnd, window);
        EXPECT_EQ(Slot(3).width, width);
        EXPECT_EQ(Words(3), old);
    });
}

// An allocation that always fails and counts the attempts, so a test can
// wait until a command has tried.
std::atomic<int> RefusedAllocations{0};
// Stands in for malloc in ImageOpsCalls. It is called on the worker while the test reads the
// counter, hence the atomic. The counter is not reset between steps, so the numbers compared below
// are running totals.
void *NoMemory(size_t)
{
    RefusedAllocations++;
    return nullptr;
}

TEST(ImageOps, AllocationFailuresLeaveTheImageUnchanged)
{
    gui::RunFramework(nullptr, nullptr, [] {
        ASSERT_EQ(Create32(3, "kept", 40, 30, 300, 300, 100), 0);
        FillLoadedLike(3);
        const std::vector<unsigned> old = Words(3);
        HWND window = Slot(3).hwnd;
        int rotate = -1, scale = -1;
        // Both calls have to report 3. A total of two refusals shows that each operation asked for
        // memory once and gave up, without a second try.
        gui::OnWorker([&] {
            ImageOpsCalls.allocate = NoMemory;
            rotate = RotateImage(3, 0);
            scale = ScaleImage(3, 2000);
        });
        EXPECT_EQ(rotate, 3);
        EXPECT_EQ(scale, 3);
        EXPECT_EQ(RefusedAllocations.load(), 2);
        // The same through the menu, each command seen trying.
        ASSERT_TRUE(Process(3, PROCESS_RIGHT));
        // A failed command changes nothing in the image that could be waited for, so the counter
        // is the only sign that the worker has reached it.
        ASSERT_TRUE(gui::WaitFor([] { return RefusedAllocations.load() == 3; }));
        ASSERT_TRUE(Process(3, PROCESS_SIZE_200));
        ASSERT_TRUE(gui::WaitFor([] { return RefusedAllocations.load() == 4; }));
        // The allocator is shared by all image operations, so malloc has to be put back once the
        // last command has been seen trying.
        gui::OnWorker([] { ImageOpsCalls.allocate = malloc; });
        EXPECT_EQ(Slot(3).hwnd, window);
        EXPECT_EQ(Slot(3).width, 40);
        EXPECT_EQ(Slot(3).height, 30);
        EXPECT_EQ(Words(3), old);
    });
}

TEST(ImageOps, ScalingsOfAHundredByFifty)
{
    gui::RunFramework(nullptr, nullptr, [] {
        ASSERT_EQ(Create32(3, "scale", 100, 50, 100, 300, 100), 0);
        // Left half red, right half blue: a nearest-pixel copy keeps only those.
        gui::OnWorker([] {
            for (int y = 0; y < 50; y++)
                for (int x = 0; x < 100; x++)
                    ZUL_Pixels32[3][x + y * 100] = x < 50 ? 0xFFFF0000u : 0xFF0000FFu;
        });
        ASSERT_TRUE(Process(3, PROCESS_SIZE_70));
        // The factor is near 0.707, not 0.70, and sides round to the nearest pixel: 70.7 becomes
        // 71 and 35.35 becomes 35. The enlargement below goes the same way, 141.4 to 141 and 70.7
        // to 71.
        ASSERT_TRUE(WaitSize(3, 71, 35));
        ASSERT_TRUE(gui::WorkerQueueDrained());
        EXPECT_EQ(Name(3), "scale");
        EXPECT_EQ(WordsWithFourthByte(3), 0);
        // Pure red and pure blue together have to make up all 2485 pixels. A single blended pixel
        // at the border between the halves would break the sum.
        EXPECT_EQ(PixelsOf(3, 0xFF0000).size() + PixelsOf(3, 0x0000FF).size(), 71u * 35u);
        EXPECT_EQ(tooltest::Pixel32(3, 0, 0), 0xFF0000u);
        EXPECT_EQ(tooltest::Pixel32(3, 70, 34), 0x0000FFu);

        ASSERT_EQ(Create32(4, "scale", 100, 50, 100, 300, 400), 0);
        ASSERT_TRUE(Process(4, PROCESS_SIZE_141));
        ASSERT_TRUE(WaitSize(4, 141, 71));

        ASSERT_EQ(Create32(5, "one", 1, 1, 100, 800, 400), 0);
        // The factor is in thousandths, so 500 halves the image. Half of one pixel must still
        // leave an image of one pixel, not an empty one.
        gui::OnWorker([] { ScaleImage(5, 500); });
        EXPECT_TRUE(WaitSize(5, 1, 1));
    });
}

TEST(ImageOps, HalftoneScalingAverages)
{
    gui::RunFramework(nullptr, nullptr, [] {
        ASSERT_EQ(Create32(3, "checks", 100, 50, 100, 300, 100), 0);
        gui::OnWorker([] {
            for (int y = 0; y < 50; y++)
                for (int x = 0; x < 100; x++)
                    ZUL_Pixels32[3][x + y * 100] = (x + y) % 2 ? 0x00FFFFFFu : 0u;
            // The stretch mode belongs to the image and has to be set before scaling. It is read
            // back after the resize, since the resized image must keep it.
            ZUL_SetStretchMode(3, HALFTONE);
            ScaleImage(3, 500);
        });
        ASSERT_TRUE(WaitSize(3, 50, 25));
        EXPECT_EQ(ZUL_GetStretchMode(3), HALFTONE);
        // Every new pixel averages black and white pixels.
        const std::vector<unsigned> words = Words(3);
        // Halving puts two black and two white pixels under each new one, about 127. A
        // nearest-pixel copy would give just 0 or 255, both outside the range. Nine tenths of the
        // 1250 pixels have to fall inside it.
        int between = 0;
        for (unsigned w : words)
            between += (w & 0xFF) > 0x40 && (w & 0xFF) < 0xC0;
        EXPECT_GT(between, static_cast<int>(words.size()) * 9 / 10);
        EXPECT_EQ(WordsWithFourthByte(3), 0);

        // An 8-bit image averages through its colour table and maps back.
        ASSERT_EQ(imagetest::Create8(4, "grey checks", 100, 50, 100, 300, 400), 0);
        gui::OnWorker([] {
            for (int y = 0; y < 50; y++)
                for (int x = 0; x < 100; x++)
                    ZUL_Pixels8[4][x + y * 100] = (x + y) % 2 ? 255 : 0;
            ZUL_SetStretchMode(4, HALFTONE);
        });
        ASSERT_TRUE(Process(4, PROCESS_SIZE_50));
        ASSERT_TRUE(WaitSize(4, 50, 25));
        ASSERT_TRUE(gui::WorkerQueueDrained());
        // A spread of samples stands for the whole image. Two entries of 0 and two of 255 average
        // 127.5, which comes out as entry 128.
        for (int y = 0; y < 25; y += 6)
            for (int x = 0; x < 50; x += 7)
                EXPECT_EQ(Pixel8(4, x, y), 128) << x << "," << y;
    });
}

// The scalings as this program (32-bit, built for Windows) computes them,
// against the definition, on full-width rows at both root-2 factors, both
// modes and depths.
TEST(ImageOps, ScalingsOfTheProgramFollowTheDefinition)
{
    gui::RunFramework(nullptr, nullptr, [] {
        std::vector<unsigned> old(1920 * 6);
        // The seed is fixed, so each run scales the same data. The shift folds high bits into the
        // low ones, which repeat quickly in a generator of this kind.
        unsigned seed = 99;
        for (unsigned &w : old) {
            seed = seed * 1103515245u + 12345u;
            w = seed ^ (seed >> 15);
        }
        std::vector<unsigned char> bytes(old.size());
        for (size_t i = 0; i < old.size(); i++)
            bytes[i] = static_cast<unsigned char>(old[i] >> 3);
        // The multiplication scatters the entries, so neighbouring indexes have unrelated colours
        // and averaging the indexes cannot pass for averaging the colours. The shift by 8 leaves
        // 24 bits, so no entry has a fourth byte.
        int palette[256];
        for (int i = 0; i < 256; i++)
            palette[i] = static_cast<int>((static_cast<unsigned>(i) * 2654435761u) >> 8);
        const int sizes[][2] = {{1357, 4}, {2715, 8}};
        for (const auto &size : sizes)
            for (int bits : {32, 8})
                for (int averaging : {0, 1}) {
                    ASSERT_EQ(bits == 32 ? Create32(3, "scaled", size[0], size[1], 100, 10, 10)
                                         : Create8(3, "scaled", size[0], size[1], 100, 10, 10),
                              0);
                    const void *from = bits == 32 ? static_cast<const void *>(old.data()) : bytes.data();
                    std::vector<unsigned> got;
                    int result = -1;
                    gui::OnWorker([&] {
                        // FillScaled writes into the image already created in slot 3, whose size
                        // sets the factor; the source is the test's own memory, 1920 x 6.
                        result = FillScaled(3, from, 1920, 6, averaging, palette);
                        // 8-bit rows are padded, 1357 to 1360 and 2715 to 2716 bytes. The loop
                        // skips the padding, so the words collected line up with the reference,
                        // which is compared as one list.
                        const size_t stride = bits == 32 ? size[0] : (size[0] + 3) / 4 * 4;
                        for (int y = 0; y < size[1]; y++)
                            for (int x = 0; x < size[0]; x++)
                                got.push_back(bits == 32 ? ZUL_Pixels32[3][y * stride + x] : ZUL_Pixels8[3][y * stride + x]);
                        // The pixels have been copied by now, and slot 3 must be free again for
                        // the next of the eight combinations.
                        ZUL_DestroyImage(3);
                    });
                    EXPECT_EQ(result, 0);
                    EXPECT_TRUE(got == reference::Scaled(from, bits, 1920, 6, size[0], size[1], averaging != 0, palette))
                        << size[0] << " wide, " << bits << "-bit, averaging " << averaging;
                }
    });
}

TEST(ImageOps, ClippingOfAnEightBitRectangle)
{
    gui::RunFramework(nullptr, nullptr, [] {
        ASSERT_EQ(Create8(3, "source", 120, 40, 200, 300, 100), 0);
        // This palette is no grey ramp, so finding it in the clip shows that the colours were
        // copied along with the pixels. Values wrap beyond 255 further down the image, but those
        // inside the clip run only from 32 to 45.
        gui::OnWorker([] {
            int colors[256];
            for (int i = 0; i < 256; i++)
                colors[i] = (i << 16) | (255 - i);
            ZUL_SetPalette(colors, 256);
            for (int y = 0; y < 40; y++)
                for (int x = 0; x < 120; x++)
                    ZUL_Pixels8[3][y * 120 + x] = static_cast<unsigned char>(x + 10 * y);
        });
        ASSERT_TRUE(ChooseToolsCommand(3, {TOOLS_CLIPPING}));
        // The second point lies to the left of the first. The corners are put in order, giving
        // columns 2 to 5 and rows 3 to 4, a 4 x 2 image.
        ASSERT_TRUE(ClickTwoPoints(3, {5, 3}, {2, 4}));
        ASSERT_TRUE(WaitSize(0, 4, 2));
        ASSERT_TRUE(gui::WorkerQueueDrained());
        EXPECT_EQ(Name(0), "(2,3)-(5,4)");
        EXPECT_EQ(Slot(0).bits, 8);
        EXPECT_EQ(ZUL_CurrentImage, 0);
        for (int j = 0; j < 2; j++)
            for (int i = 0; i < 4; i++)
                EXPECT_EQ(Pixel8(0, i, j), (2 + i) + 10 * (3 + j)) << i << "," << j;
        int colors[256];
        // ZUL_GetPalette takes no index. It reads the clip's palette because the clip has become
        // the current image, as checked above.
        gui::OnWorker([&] { ZUL_GetPalette(colors); });
        for (int i = 0; i < 256; i++)
            ASSERT_EQ(colors[i], (i << 16) | (255 - i)) << i;
    });
}

// The operations as this program computes them give the bytes recorded on
// the tables (the images are the tests' own memory in free slots).
TEST(ImageOps, TheProgramGivesTheRecordedBytes)
{
    gui::RunFramework(nullptr, nullptr, [] { gui::OnWorker([] { opstables::ExpectTheRecordedBytes(); }); });
}

// TrueType text changes only the pixels it draws: an "A" drawn over words
// whose fourth bytes differ leaves every other pixel's whole word, and the
// pixels it draws are those it draws over the same colours without fourth
// bytes, as colour words.
TEST(ImageOps, TrueTypeTextLeavesThePixelsItDoesNotDraw)
{
    gui::RunFramework(nullptr, nullptr, [] {
        const int w = 120, h = 80;
        ASSERT_EQ(Create32(4, "plain", w, h, 100, 300, 400), 0);
        ASSERT_EQ(Create32(3, "words", w, h, 100, 300, 100), 0);
        FillWithFourthBytes(3);
        const std::vector<unsigned> old = Words(3);
        auto drawA = [](int index) {
            // Text goes to the selected image, so selecting comes first. The cursor row is the
            // bottom of the text, so 48 rows ending at row 60 stay inside the 80-row image. GDI
            // may hold drawing back in a batch, and GdiFlush makes sure it has reached the pixels
            // before they are read directly.
            gui::OnWorker([=] {
                ZUL_SelectImage(index);
                ImageText.textCursorX = ImageText.textCursorLeft = 30;
                ImageText.textCursorY = 60;
                TtSetFontSize(48, 48);
                TtDrawString("A");
                GdiFlush();
            });
        };
        // Image 4 gets the same colours with the fourth byte cleared. Blending then meets equal
        // colours in both images, so image 4 can tell which pixels the letter touches and what
        // they become.
        gui::OnWorker([&] {
            for (int i = 0; i < w * h; i++)
                ZUL_Pixels32[4][i] = old[i] & 0x00FFFFFFu;
        });
        drawA(4);
        drawA(3);
        const std::vector<unsigned> plain = Words(4), words = Words(3);
        int drawn = 0, wrong = 0;
        for (int i = 0; i < w * h; i++) {
            const bool isDrawn = plain[i] != (old[i] & 0x00FFFFFFu);
            drawn += isDrawn;
            const unsigned want = isDrawn ? plain[i] : old[i];
            // Each mismatch is counted, but only the first three are reported, so a broken blit
            // does not flood the output with thousands of lines.
            if (words[i] != want && wrong++ < 3)
                ADD_FAILURE() << (isDrawn ? "drawn" : "undrawn") << " pixel " << i % w << "," << i / w << " is " << std::hex
                              << words[i] << ", wanted " << want;
        }
        EXPECT_EQ(wrong, 0);
        // Without this, a letter that was never drawn would leave both images as they were and
        // pass.
        EXPECT_GT(drawn, 20);
    });
}

}  // namespace
