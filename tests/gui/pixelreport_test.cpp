// The Information commands through the real tools menu and mouse: the pixel
// report, the profile windows, the chroma plots and the silence when no slot
// is left.
#include <gtest/gtest.h>
#include "imageops_support.h"
#include "tools/font.h"
#include "tools/profile.h"

using namespace opstest;
using imagetest::Create32;
using imagetest::Create8;

namespace {

// Runs the Information commands on images with known pixels and checks what they produce. A test
// fills a slot, chooses the command from the tools menu, clicks a point or two corners, then reads
// either the text window's log or the image that the command opened in slot 0, which is free
// because the source sits in slot 3. Profile images plot one column per source element to the
// right of a 12-pixel margin, while chroma plots are 256 by 256 with zero chroma at (128, 128).
// The last two tests cover the runs that must open nothing: no free slot, and a cancelled pick.
TEST(PixelReport, PixelReportOfAColourAndOfAnEightBitPixel)
{
    gui::RunFramework(nullptr, nullptr, [] {
        const std::string log = "pixelreport_pixel_report.log";
        OpenLoggedTextWindow(log);
        ASSERT_EQ(Create32(3, "colour", 120, 80, 100, 500, 200), 0);
        // Pixel (3, 4) of a 120-wide image is word 3 + 4 * 120 = 483, and 0x0A141E is red 10,
        // green 20, blue 30.
        gui::OnWorker([] { ZUL_Pixels32[3][3 + 4 * 120] = 0x000A141E; });
        ASSERT_TRUE(ChooseToolsCommand(3, {TOOLS_INFORMATION, INFO_PIXEL}));
        ASSERT_TRUE(ClickPoint(3, 3, 4));
        // Saturation is reported as maximum minus minimum, 30 - 10 = 20, and value as the maximum,
        // 30. Blue is largest, so the hue is 240 + 60 * (10 - 20) / 20 = 210. Luminance is 2.99 +
        // 11.74 + 3.42 = 18.15, shown as 18.
        const std::string colourReport =
            "(X,Y)=(3,4)\n(R,G,B)=(10,20,30)\n(H,S,V)=(210,20,30)\n(Y,Cr,Cb)=(18,-5,7)\n"
            "(Y,u,v)=(18,6,-6)\n(Y,I,Q)=(18,-8,1)\n\n";
        EXPECT_TRUE(gui::WaitFor([&] { return LogText(log) == colourReport; })) << LogText(log);

        ASSERT_EQ(Create8(4, "grey", 120, 80, 100, 800, 200), 0);
        gui::OnWorker([] {
            int colors[256];
            for (int i = 0; i < 256; i++)
                colors[i] = 0x00FF0000 | i;  // a table that is not the grey ramp
            ZUL_SetPalette(colors, 256);
            // Through this palette index 77 has the colour 0xFF004D. The report must still show
            // 77, the stored index and not a value worked out from the colour.
            ZUL_Pixels8[4][4 * 120 + 3] = 77;
        });
        ASSERT_TRUE(ChooseToolsCommand(4, {TOOLS_INFORMATION, INFO_PIXEL}));
        ASSERT_TRUE(ClickPoint(4, 3, 4));
        // The log accumulates, so the second report is expected behind the first.
        const std::string both = colourReport + "(X,Y)=(3,4)\n(Luminance)=(77)\n\n";
        EXPECT_TRUE(gui::WaitFor([&] { return LogText(log) == both; })) << LogText(log);
        EXPECT_EQ(ZUL_CurrentImage, 4);
    });
}

TEST(PixelReport, LineRgbOfRowFiveOpensItsProfileWindow)
{
    gui::RunFramework(nullptr, nullptr, [] {
        ASSERT_EQ(Create32(3, "source", 100, 40, 100, 300, 300), 0);
        gui::OnWorker([] {
            for (int x = 0; x < 100; x++)
                ZUL_Pixels32[3][x + 5 * 100] = 0x000000FF;  // blue
            ZUL_Pixels32[3][0 + 5 * 100] = 0x00FF0000;      // element 0 red 255
        });
        ASSERT_TRUE(ChooseToolsCommand(3, {TOOLS_INFORMATION, INFO_RGB}));
        // Only the row of the click matters to this command; x = 60 does not enter the expected
        // result.
        ASSERT_TRUE(ClickPoint(3, 60, 5));
        ASSERT_TRUE(WaitLive(0));
        ASSERT_TRUE(gui::WaitFor([] { return ZUL_CurrentImage == 0; }));
        EXPECT_EQ(Name(0), "RGB(Y=5)");
        // The 12-pixel margin plus 100 elements gives 112 columns. Values 0 to 255 share 128 rows,
        // with 255 on row 0 and 0 on row 127.
        EXPECT_EQ(Slot(0).width, 112);
        EXPECT_EQ(Slot(0).height, 128);
        EXPECT_EQ(Slot(0).bits, 32);
        EXPECT_NE(gui::WindowText(Slot(0).hwnd).find(L"RGB(Y=5)"), std::wstring::npos);
        // Element 0 at x = 12: red 255 on the top row; element 99 at x = 111:
        // red and green 0 under blue 255 drawn last.
        EXPECT_EQ(gui::OnWorkerResult([] { return ZUL_Pixels32[0][12]; }), 0xFF0000);
        EXPECT_EQ(gui::OnWorkerResult([] { return ZUL_Pixels32[0][111 + 0 * 112]; }), 0x0000FF);
        // Red and green are both 0 for element 99 and meet on the bottom row, where green shows
        // because it is drawn after red.
        EXPECT_EQ(gui::OnWorkerResult([] { return ZUL_Pixels32[0][111 + 127 * 112]; }), 0x00FF00);
        // The labels R, G and B end on rows 39, 71 and 103 at x = 2.
        const PixelSet red = PixelsOf(0, 0xFF0000);
        int labelPixels = 0;
        for (const auto &p : red)
            if (p.first < 12) {
                labelPixels++;
                EXPECT_GE(p.second, 26);
                EXPECT_LE(p.second, 39);
            }
        EXPECT_GT(labelPixels, 10);
        // The label colour is left at that of the last label, B.
        EXPECT_EQ(LabelColor, 0x0000FF);
        EXPECT_EQ(WordsWithFourthByte(0), 0);
    });
}

TEST(PixelReport, LineLumiOfAnEightBitRow)
{
    gui::RunFramework(nullptr, nullptr, [] {
        ASSERT_EQ(Create8(3, "grey", 120, 40, 100, 300, 300), 0);
        gui::OnWorker([] { ZUL_Pixels8[3][7 * 120 + 0] = 255; });
        ASSERT_TRUE(ChooseToolsCommand(3, {TOOLS_INFORMATION, INFO_LUMI}));
        ASSERT_TRUE(ClickPoint(3, 50, 7));
        // 12 + 120 elements = 132 columns. Element 0 holds 255 and goes to the top row at x = 12,
        // while element 119 goes to the bottom row at x = 131.
        ASSERT_TRUE(WaitSize(0, 132, 128));
        EXPECT_EQ(Name(0), "Luminance(Y=7)");
        EXPECT_EQ(Slot(0).bits, 32);
        EXPECT_EQ(gui::OnWorkerResult([] { return ZUL_Pixels32[0][12]; }), 0xFFFFFF);
        EXPECT_EQ(gui::OnWorkerResult([] { return ZUL_Pixels32[0][131 + 127 * 132]; }), 0xFFFFFF);
    });
}

TEST(PixelReport, AreaOfThreeByTwoDrawsTwoWhitePolylines)
{
    gui::RunFramework(nullptr, nullptr, [] {
        ASSERT_EQ(Create32(3, "source", 120, 80, 100, 300, 300), 0);
        const unsigned colors[6] = {0xC82828, 0x28C828, 0x7878C8, 0x2828C8, 0xC8C828, 0x28C8C8};
        gui::OnWorker([&] {
            for (int j = 0; j < 2; j++)
                for (int i = 0; i < 3; i++)
                    ZUL_Pixels32[3][(2 + i) + (3 + j) * 120] = colors[j * 3 + i];
        });
        ASSERT_TRUE(ChooseToolsCommand(3, {TOOLS_INFORMATION, INFO_AREA}));
        // The corners are clicked from bottom right to top left. The expected name still starts
        // with the smaller corner, so the command has to sort them.
        ASSERT_TRUE(ClickTwoPoints(3, {4, 4}, {2, 3}));
        ASSERT_TRUE(WaitSize(0, 256, 256));
        EXPECT_EQ(Name(0), "CrCb(2,3)-(4,4)");
        // The same polylines drawn by the line primitive into a scratch image.
        ASSERT_EQ(Create32(9, "expected", 256, 256, 100, 900, 0), 0);
        gui::OnWorker([&] {
            for (int j = 0; j < 2; j++)
                for (int i = 1; i < 3; i++) {
                    int a = static_cast<int>(colors[j * 3 + i - 1]), b = static_cast<int>(colors[j * 3 + i]);
                    // Cb runs to the right and Cr upwards from the centre, hence the minus sign on
                    // y.
                    DrawLine(0xFFFFFF, 128 + ChromaCb(a), 128 - ChromaCr(a), 128 + ChromaCb(b), 128 - ChromaCr(b));
                }
        });
        const PixelSet want = PixelsOf(9, 0xFFFFFF);
        EXPECT_GT(want.size(), 20u);
        EXPECT_EQ(PixelsOf(0, 0xFFFFFF), want);
        EXPECT_EQ(gui::OnWorkerResult([] { return ZUL_Pixels32[0][0 + 128 * 256]; }), 0x808080);
        EXPECT_FALSE(PixelsOf(0, 0xFF8888).empty());
        EXPECT_FALSE(PixelsOf(0, 0x8888FF).empty());
    });
}

TEST(PixelReport, LineCrCbOfAGreyRowIsOnePointAtTheCentre)
{
    gui::RunFramework(nullptr, nullptr, [] {
        ASSERT_EQ(Create32(3, "grey", 120, 40, 100, 300, 300), 0);
        gui::OnWorker([] {
            // Equal red, green and blue give Cb = Cr = 0, so every element of the row maps to
            // (128, 128).
            for (int i = 0; i < 120 * 40; i++)
                ZUL_Pixels32[3][i] = 0x00606060;
        });
        ASSERT_TRUE(ChooseToolsCommand(3, {TOOLS_INFORMATION, INFO_CRCB}));
        ASSERT_TRUE(ClickPoint(3, 10, 9));
        ASSERT_TRUE(WaitSize(0, 256, 256));
        EXPECT_EQ(Name(0), "CrCb(Y=9)");
        // 120 elements: the last (odd) segment is magenta, onto the centre.
        EXPECT_EQ(PixelsOf(0, 0xFF00FF), (PixelSet{{128, 128}}));
        // The 119 segments all join the centre to itself, so the last one covers whatever colour
        // the earlier ones left there.
        EXPECT_TRUE(PixelsOf(0, 0xFFFFFF).empty());
    });
}

TEST(PixelReport, NoFreeSlotLeavesTheProfileCommandsSilent)
{
    gui::RunFramework(nullptr, nullptr, [] {
        const std::string log = "pixelreport_no_slot.log";
        OpenLoggedTextWindow(log);
        ASSERT_EQ(Create32(0, "source", 120, 80, 100, 500, 400), 0);
        gui::OnWorker([] {
            for (int i = 1; i < ZUL_MAX_IMAGES; i++)
                ZUL_CreateImage(i, "filler", 1000, 0, 4, 4, 100);
        });
        // Without this check a slot left empty by a failed creation would let the commands open a
        // window, and the test would fail for the wrong reason.
        for (int i = 0; i < ZUL_MAX_IMAGES; i++)
            ASSERT_TRUE(ImageSlotUsed(i)) << i;
        const struct {
            int item;
            bool rectangle;
        } commands[] = {{INFO_RGB, false}, {INFO_HSV, false}, {INFO_YCRCB, false}, {INFO_CRCB, false}, {INFO_AREA, true}};
        for (const auto &c : commands) {
            SCOPED_TRACE(c.item);
            // Another image is made current before each command, so finding slot 0 current
            // afterwards shows that the command itself selected its source, not that an earlier
            // round left it so.
            gui::OnWorker([] { ZUL_SelectImage(7); });
            ASSERT_TRUE(ChooseToolsCommand(0, {TOOLS_INFORMATION, c.item}));
            if (c.rectangle)
                ASSERT_TRUE(ClickTwoPoints(0, {2, 2}, {5, 5}));
            else
                ASSERT_TRUE(ClickPoint(0, 10, 10));
            ASSERT_TRUE(WaitPickOver());
            // The command ends within the same dispatch as the click: a probe
            // behind it on the worker sees the final state.
            ASSERT_TRUE(gui::WorkerQueueDrained());
            EXPECT_EQ(ZUL_CurrentImage, 0);
            // The source and the filler in the last slot must keep their sizes: with no slot free,
            // a command may not take over a used one.
            EXPECT_EQ(Slot(0).width, 120);
            EXPECT_EQ(Name(0), "source");
            EXPECT_EQ(Slot(255).width, 4);
        }
        // Read once after the loop, the empty log covers all five commands.
        EXPECT_EQ(LogText(log), "");
    });
}

TEST(PixelReport, RightClickWhileChoosingTheRowOpensNoWindow)
{
    gui::RunFramework(nullptr, nullptr, [] {
        ASSERT_EQ(Create32(3, "source", 120, 80, 100, 300, 300), 0);
        ASSERT_TRUE(ChooseToolsCommand(3, {TOOLS_INFORMATION, INFO_RGB}));
        // The right click cancels only a pick that is already running, so the test first waits for
        // the picker and for the pointer to be seen over the image.
        ASSERT_TRUE(WaitPicking(3));
        ASSERT_TRUE(tooltest::MoveAwaited(3, 20, 20));
        tooltest::PressAtPixel(3, 20, 20, MOUSEEVENTF_RIGHTDOWN);
        ASSERT_TRUE(WaitPickOver());
        ASSERT_TRUE(gui::WorkerQueueDrained());
        // Scanning every slot, and not just slot 0, shows that no window was opened anywhere and
        // that the source is still there.
        for (int i = 0; i < ZUL_MAX_IMAGES; i++)
            EXPECT_EQ(ImageSlotUsed(i) != 0, i == 3) << i;
    });
}

}  // namespace
