// Image slots: creation and its limits, pixel memory, destruction, the
// current image and its history, updating, the colour table and titles.
#include <gtest/gtest.h>
#include <cstdlib>
#include <atomic>
#include <cstring>
#include <string>
#include <vector>
#include "image_support.h"
#include "app/app.h"

using namespace imagetest;

namespace {

// A large image shrinks to the largest whole percentage that fits the screen.
TEST(ImageCreate, LargeImageFitsTheScreen)
{
    gui::RunFramework(nullptr, nullptr, [] {
        FittedLimits l = MachineLimits();
        // Whole-number division rounds down, so the scaled image cannot exceed the limit on either
        // side. With limits of 1900 x 1000 the two results are 47 and 33. The smaller is the one
        // that fits both ways, and 33 % gives a view of 1320 x 990.
        int byWidth = l.maxW * 100 / 4000, byHeight = l.maxH * 100 / 3000;
        int zoom = byWidth < byHeight ? byWidth : byHeight;
        ASSERT_EQ(Create32(4, "big", 4000, 3000, 100), 0);
        const ImageSlot &s = ZUL_ImageSlots[4];
        EXPECT_EQ(s.used, 1);
        EXPECT_EQ(s.bits, 32);
        EXPECT_EQ(s.fitScreen, 1);
        EXPECT_EQ(s.zoom, zoom);
        // Multiply before dividing, as here: zoom / 100 first would give 0 for a zoom below 100.
        EXPECT_EQ(s.viewWidth, zoom * 4000 / 100);
        EXPECT_EQ(s.viewHeight, zoom * 3000 / 100);
        EXPECT_EQ(Title(4), L"big(" + std::to_wstring(zoom) + L"%)");
        SIZE c = gui::ClientSize(s.hwnd);
        EXPECT_EQ(c.cx, s.viewWidth);
        EXPECT_EQ(c.cy, s.viewHeight);
        EXPECT_EQ(ZUL_CurrentImage, 4);
    });
}

// The style check drops the low word and expects 0x10CC0000, which is WS_VISIBLE, WS_CAPTION,
// WS_SYSMENU and WS_THICKFRAME. A minimise or maximise box added to the window would therefore
// fail it.
TEST(ImageCreate, WindowClassStyleOwnerAndDrops)
{
    gui::RunFramework(nullptr, nullptr, [] {
        ASSERT_EQ(Create32(0, "000 a", 64, 48, 100, 30, 40), 0);
        HWND w = ZUL_ImageSlots[0].hwnd;
        wchar_t cls[32];
        GetClassNameW(w, cls, 32);
        EXPECT_STREQ(cls, L"zul_iw");
        // The system adds WS_CLIPSIBLINGS to every top-level window.
        EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(w, GWL_STYLE)) & ~WS_CLIPSIBLINGS & 0xFFFF0000u, 0x10CC0000u);
        EXPECT_TRUE(GetWindowLongW(w, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
        EXPECT_EQ(GetWindow(w, GW_OWNER), gui::ControlWindow());
        EXPECT_EQ(GetMenu(w), nullptr);
        // The position given at creation is that of the outer window rectangle, frame included,
        // not of the client area.
        RECT r = gui::WindowRect(w);
        EXPECT_EQ(r.left, 30);
        EXPECT_EQ(r.top, 40);
        // COLORONCOLOR drops surplus rows and columns when shrinking instead of combining them, so
        // colours on screen stay exact pixel values. Both device contexts of the slot must have it
        // set.
        EXPECT_EQ(GetStretchBltMode(ZUL_ImageSlots[0].hdcWindow), COLORONCOLOR);
        EXPECT_EQ(GetStretchBltMode(ZUL_ImageSlots[0].hdcMem), COLORONCOLOR);
        EXPECT_EQ(ImageSlotOfWindow(w), 0);
    });
}

// A tiny image is enlarged until the window reaches the minimum window size.
TEST(ImageCreate, SmallImageGrowsToTheMinimumWindow)
{
    gui::RunFramework(nullptr, nullptr, [] {
        FittedLimits l = MachineLimits();
        // A side of 10 pixels needs a zoom of minimum * 100 / 10, rounded up by adding 9. A
        // minimum width of 120 gives (12000 + 9) / 10 = 1200 %. The larger of the two zooms is
        // taken so that both sides reach their minimum.
        int byW = (l.minW * 100 + 9) / 10, byH = (l.minH * 100 + 9) / 10;
        int zoom = byW > byH ? byW : byH;
        ASSERT_EQ(Create32(1, "tiny", 10, 10, 100), 0);
        const ImageSlot &s = ZUL_ImageSlots[1];
        EXPECT_EQ(s.zoom, zoom);
        // This is zoom * 10 / 100 for the 10 pixel wide image, so 1200 % shows it 120 pixels wide.
        EXPECT_EQ(s.viewWidth, zoom / 10);
        EXPECT_GE(s.viewWidth, l.minW);
        SIZE c = gui::ClientSize(s.hwnd);
        EXPECT_EQ(c.cx, s.viewWidth);
        EXPECT_EQ(c.cy, s.viewHeight);
        EXPECT_EQ(Title(1), L"tiny(" + std::to_wstring(zoom) + L"%)");
    });
}

// A strip whose minimum height needs a zoom that makes it wider than the
// screen cannot be shown: 2, the slot stays free, no window appears.  The
// free limits of the FL variants already apply at creation and take it.
TEST(ImageCreate, StripWiderThanTheScreenFailsUnlessFreeLimits)
{
    gui::RunFramework(nullptr, nullptr, [] {
        FittedLimits l = MachineLimits();
        // 4000 x 10 fails exactly when the zoom for the minimum height is too wide.
        int needed = (l.minH * 100 + 9) / 10;
        // The same rounding up for a width of 4000, hence 3999 as the addend. A minimum width of
        // 120 needs 12000 / 4000 = 3 %, so the height normally decides.
        int byW = (l.minW * 100 + 3999) / 4000;
        if (byW > needed) needed = byW;
        // The long long operands keep the product from overflowing an int. With a minimum height
        // of 40 the zoom is 400 % and the strip would be 16000 pixels wide, so 2 is expected
        // unless the screen limit is at least that large.
        int stripExpected = (4000LL * needed / 100 > l.maxW || 10LL * needed / 100 > l.maxH) ? 2 : 0;
        int stripResult = Create32(7, "strip", 4000, 10, 100);
        EXPECT_EQ(stripResult, stripExpected);
        // If the strip did fit, its window has to go before the search further down, which expects
        // no image window at all.
        if (stripResult == 0)
            gui::OnWorkerResult([] { return ZUL_DestroyImage(7); });

        // Read after the strip, since a successful creation changes the current image. The refused
        // creation below must leave this value alone.
        int current = ZUL_CurrentImage;
        int wide = 2 * GetSystemMetrics(SM_CXSCREEN);
        EXPECT_EQ(Create32(5, "wide", wide, 1, 100), 2);
        EXPECT_EQ(ZUL_ImageSlots[5].used, 0);
        EXPECT_EQ(ZUL_ImageSlots[5].hwnd, nullptr);
        EXPECT_EQ(gui::FindTop(L"zul_iw", nullptr), nullptr);
        EXPECT_EQ(ZUL_CurrentImage, current);

        // The size refused just above is accepted here at 100 %: the free limits allow a window
        // twice as wide as the screen and do not enlarge a one pixel high image.
        ASSERT_EQ(gui::OnWorkerResult([=] { return ZUL_CreateImageFL(5, "wide", 0, 0, wide, 1, 100); }), 0);
        const ImageSlot &s = ZUL_ImageSlots[5];
        EXPECT_EQ(s.fitScreen, 0);
        EXPECT_EQ(s.zoom, 100);
        SIZE c = gui::ClientSize(s.hwnd);
        EXPECT_EQ(c.cx, wide);
        EXPECT_EQ(c.cy, 1);
        EXPECT_EQ(gui::OnWorkerResult([=] { return ZUL_CreateImage8FL(6, "w8", 0, 0, 3000, 3000, 100); }), 0);
        // The limit here is twice the screen height, taken as the tighter side. On a screen 1080
        // pixels high that is 2160 * 100 / 3000 = 72 %.
        EXPECT_EQ(ZUL_ImageSlots[6].zoom, 2 * GetSystemMetrics(SM_CYSCREEN) * 100 / 3000);
        EXPECT_EQ(ZUL_ImageSlots[6].fitScreen, 0);
        EXPECT_EQ(ZUL_ImageSlots[6].bits, 8);
    });
}

// The size check answers what the creation calls then do, for both limits
// and both depths, on sizes around the screen's.
TEST(ImageCreate, SizeCheckAnswersAsTheCreationDoes)
{
    gui::RunFramework(nullptr, nullptr, [] {
        const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
        // The sizes mix ordinary and tiny images, a strip, widths of exactly twice the screen and
        // one pixel more, a requested zoom of 200 %, a very large image and a width below one.
        struct Size { int w, h, zoom; } sizes[] = {
            {64, 48, 100}, {1, 1, 100}, {4000, 10, 100}, {2 * sw, 1, 100}, {2 * sw + 1, 1, 100},
            {sw, sh, 200}, {3000, 3000, 100}, {50000, 50000, 100}, {0, 5, 100},
        };
        // Nine sizes, two depths and two kinds of limits make 36 combinations.
        for (const Size &z : sizes)
            for (int bits : {32, 8})
                for (int fl : {0, 1}) {
                    // The check takes no slot number, so it can agree with the creation only while
                    // slot 9 is free and in range. Otherwise the creation would answer 1 or 4 for
                    // reasons unrelated to size.
                    const int checked = ZUL_CheckImageSize(z.w, z.h, bits, z.zoom, fl);
                    const int made = gui::OnWorkerResult([=] {
                        if (bits == 32)
                            return fl ? ZUL_CreateImageFL(9, "c", 0, 0, z.w, z.h, z.zoom)
                                      : ZUL_CreateImage(9, "c", 0, 0, z.w, z.h, z.zoom);
                        return fl ? ZUL_CreateImage8FL(9, "c", 0, 0, z.w, z.h, z.zoom)
                                  : ZUL_CreateImage8(9, "c", 0, 0, z.w, z.h, z.zoom);
                    });
                    EXPECT_EQ(checked, made) << z.w << " x " << z.h << " at " << bits << " bits, FL " << fl;
                    // Without this the next creation in slot 9 would be refused with 1 as a slot
                    // in use, and the comparison would fail for the wrong reason.
                    if (made == 0)
                        gui::OnWorkerResult([] { return ZUL_DestroyImage(9); });
                }
        // A depth other than 8 or 32 gives 3, the code CreateImageSlot also returns for it.
        EXPECT_EQ(ZUL_CheckImageSize(10, 10, 16, 100, 0), 3);
    });
}

// Covers the three refusals that do not depend on size: 1 for a slot in use, 3 for an unsupported
// depth and 4 for a slot number out of range.
TEST(ImageCreate, RefusalsLeaveEverythingAsItWas)
{
    gui::RunFramework(nullptr, nullptr, [] {
        ASSERT_EQ(Create32(3, "live", 250, 140, 100), 0);
        HWND w = ZUL_ImageSlots[3].hwnd;
        // A marker in the pixel memory. If the refused creation replaced or cleared the section,
        // the value would be gone.
        ZUL_Pixels32[3][7] = 0x123456;
        EXPECT_EQ(Create8(3, "other", 10, 10, 200), 1);
        EXPECT_EQ(ZUL_ImageSlots[3].hwnd, w);
        EXPECT_EQ(ZUL_ImageSlots[3].bits, 32);
        EXPECT_EQ(ZUL_ImageSlots[3].width, 250);
        EXPECT_EQ(ZUL_Pixels32[3][7], 0x123456u);
        EXPECT_EQ(Title(3), L"live(100%)");

        EXPECT_EQ(gui::OnWorkerResult([] { return CreateImageSlot(100, 9, "x", -1, -1, 8, 8, 16, 1); }), 3);
        EXPECT_EQ(gui::OnWorkerResult([] { return CreateImageSlot(100, 9, "x", -1, -1, 8, 8, 24, 1); }), 3);
        EXPECT_EQ(ZUL_ImageSlots[9].used, 0);
        // 256 and -1 lie just outside the two ends of the slot range, and 100000 far beyond it.
        // They must be refused before the number is used as an index.
        EXPECT_EQ(Create32(256, "x", 8, 8, 100), 4);
        EXPECT_EQ(Create32(-1, "x", 8, 8, 100), 4);
        EXPECT_EQ(Create8(100000, "x", 8, 8, 100), 4);
        // Slot 3 was made current by its own creation, and no refused call may take that over.
        EXPECT_EQ(ZUL_CurrentImage, 3);
    });
}

// Width 0 and height -5 both become 1, and the call succeeds instead of reporting a bad size.
TEST(ImageCreate, SizesBelowOneAreTakenAsOne)
{
    gui::RunFramework(nullptr, nullptr, [] {
        ASSERT_EQ(Create32(2, "dot", 0, -5, 100), 0);
        EXPECT_EQ(ZUL_ImageSlots[2].width, 1);
        EXPECT_EQ(ZUL_ImageSlots[2].height, 1);
        // The section holds exactly the one pixel, and it is writable.
        DIBSECTION dib = {};
        // GetObjectW fills a whole DIBSECTION only for a bitmap made as a section. For any other
        // bitmap it returns the smaller size of a BITMAP, so the returned size is itself part of
        // the test.
        ASSERT_EQ(GetObjectW(ZUL_ImageSlots[2].hbmImage, sizeof dib, &dib), static_cast<int>(sizeof dib));
        EXPECT_EQ(dib.dsBm.bmWidth, 1);
        // The absolute value keeps the check independent of how the row order is expressed in the
        // sign of the height.
        EXPECT_EQ(std::abs(dib.dsBm.bmHeight), 1);
        ZUL_Pixels32[2][0] = 0xFFFFFF;
        // ZUL_GetPixel reads the current image, so the selection and the read go together in one
        // call on the worker.
        EXPECT_EQ(gui::OnWorkerResult([] {
                      ZUL_SelectImage(2);
                      return ZUL_GetPixel(0, 0);
                  }), 0xFFFFFF);
    });
}

// Pixel memory: top-down rows, 32-bit without padding, 8-bit padded to 4
// bytes with a grey colour table, all zero at first.
TEST(ImageCreate, PixelLayoutOfBothDepths)
{
    gui::RunFramework(nullptr, nullptr, [] {
        ASSERT_EQ(Create8(0, "g", 5, 3, 100), 0);
        ASSERT_EQ(Create32(1, "c", 5, 3, 100), 0);
        // The two pointer tables are typed views of one block of memory for each slot, whatever
        // its depth. Code that fills one must fill the other.
        EXPECT_EQ(static_cast<void *>(ZUL_Pixels8[0]), static_cast<void *>(ZUL_Pixels32[0]));
        EXPECT_EQ(static_cast<void *>(ZUL_Pixels8[1]), static_cast<void *>(ZUL_Pixels32[1]));
        DIBSECTION d8 = {}, d32 = {};
        ASSERT_NE(GetObjectW(ZUL_ImageSlots[0].hbmImage, sizeof d8, &d8), 0);
        ASSERT_NE(GetObjectW(ZUL_ImageSlots[1].hbmImage, sizeof d32, &d32), 0);
        // Five pixels of one byte each are padded to 8 bytes, the next multiple of 4. The 32-bit
        // row needs no padding: 5 * 4 = 20 bytes.
        EXPECT_EQ(d8.dsBm.bmWidthBytes, 8);
        EXPECT_EQ(d8.dsBmih.biBitCount, 8);
        EXPECT_EQ(d32.dsBm.bmWidthBytes, 20);
        // Runs over 8 bytes for each of the 3 rows, so the padding bytes are checked for zero as
        // well.
        for (int i = 0; i < 8 * 3; i++)
            EXPECT_EQ(ZUL_Pixels8[0][i], 0) << i;
        for (int i = 0; i < 5 * 3; i++)
            EXPECT_EQ(ZUL_Pixels32[1][i], 0u) << i;

        // Pixel (0, 1) of the 8-bit image is byte 8; (x, y) of the 32-bit one word x + 5y.
        ZUL_Pixels8[0][8] = 200;
        // Column 1 of row 2 is word 1 + 2 * 5 = 11. The word holds red in bits 16 to 23, whereas a
        // COLORREF holds it in the lowest byte, so the comparison below goes through RGB().
        ZUL_Pixels32[1][1 + 2 * 5] = 0x00FF8040;
        COLORREF grey = 0, colour = 0;
        gui::OnWorker([&] {
            // GDI batches drawing by thread, so the flush has to run on the thread that uses these
            // device contexts. It must come before GDI and direct access to the section are mixed.
            GdiFlush();
            grey = GetPixel(ZUL_ImageSlots[0].hdcMem, 0, 1);
            colour = GetPixel(ZUL_ImageSlots[1].hdcMem, 1, 2);
        });
        EXPECT_EQ(grey, RGB(200, 200, 200));
        EXPECT_EQ(colour, RGB(0xFF, 0x80, 0x40));

        int table[256];
        // Creating slot 1 last left it current, and ZUL_GetPalette works on the current image. A
        // 32-bit image there would be refused with 2.
        ZUL_CurrentImage = 0;
        ASSERT_EQ(gui::OnWorkerResult([&] { return ZUL_GetPalette(table); }), 0);
        // Multiplying by 0x010101 copies the index into all three colour bytes, so entry 200 is
        // 0xC8C8C8.
        for (int i = 0; i < 256; i++)
            EXPECT_EQ(table[i], i * 0x010101) << i;
    });
}

// The pixel section cannot be made once the window exists: 3, no window is
// left behind and the slot stays free and usable.
static HBITMAP WINAPI FailingCreateDIBSection(HDC, const BITMAPINFO *, UINT, void **bits, HANDLE, DWORD)
{
    *bits = nullptr;
    // A null handle is how CreateDIBSection reports failure, so the creation code takes the same
    // path as when memory runs out.
    return nullptr;
}

// Passing the window last found as the starting point continues the search behind it, so the walk
// moves on instead of finding the first window again. It covers the top-level windows of the whole
// desktop, not just those of this process.
static int CountImageWindows()
{
    int count = 0;
    for (HWND w = FindWindowExW(nullptr, nullptr, L"zul_iw", nullptr); w != nullptr;
         w = FindWindowExW(nullptr, w, L"zul_iw", nullptr))
        count++;
    return count;
}

TEST(ImageCreate, PixelSectionFailureLeavesNoWindow)
{
    gui::RunFramework(nullptr, nullptr, [] {
        // A live image gives the counts a base of 1 and a current image that the failures must not
        // change.
        ASSERT_EQ(Create32(0, "keep", 20, 20, 100), 0);
        // ImageCalls is a replaceable table of system calls. The swap is made on the worker, the
        // thread the creations run on, so it cannot fall into the middle of one.
        gui::OnWorker([] { ImageCalls.createDIBSection = FailingCreateDIBSection; });
        EXPECT_EQ(Create32(8, "nomem", 300, 200, 100), 3);
        EXPECT_EQ(Create8(8, "nomem8", 300, 200, 100), 3);
        // Put back before the size test below, so that a refusal there comes from the size itself:
        // 300000 * 200000 pixels of 4 bytes are 240,000,000,000 bytes. The last creation needs the
        // real call too.
        gui::OnWorker([] { ImageCalls.createDIBSection = CreateDIBSection; });
        EXPECT_EQ(ZUL_ImageSlots[8].used, 0);
        EXPECT_EQ(ZUL_ImageSlots[8].hwnd, nullptr);
        EXPECT_EQ(gui::FindTop(L"zul_iw", L"nomem(100%)"), nullptr);
        EXPECT_EQ(CountImageWindows(), 1);
        EXPECT_EQ(ZUL_CurrentImage, 0);

        // A size whose pixels cannot be addressed in this process: refused
        // before any window is made.
        EXPECT_EQ(gui::OnWorkerResult([] { return ZUL_CreateImageFL(8, "huge", 0, 0, 300000, 200000, 1); }), 3);
        EXPECT_EQ(CountImageWindows(), 1);

        // The same slot and size as the first failure now succeed, which shows that the failures
        // left nothing behind in slot 8.
        EXPECT_EQ(Create32(8, "again", 300, 200, 100), 0);
        EXPECT_EQ(CountImageWindows(), 2);
        EXPECT_EQ(ZUL_CurrentImage, 8);
    });
}

// Unlike the creation calls, CreateInFirstFreeSlot returns the slot number, or -1 on failure. A
// caller must not compare its result with 0 for success.
TEST(ImageCreate, FirstFreeSlotAtTheOrigin)
{
    gui::RunFramework(nullptr, nullptr, [] {
        ASSERT_EQ(Create32(0, "a", 20, 20, 100), 0);
        ASSERT_EQ(Create32(1, "b", 20, 20, 100), 0);
        // Slots 0 and 1 are taken, so the first free one is 2.
        EXPECT_EQ(gui::OnWorkerResult([] { return CreateInFirstFreeSlot("result", 300, 200, 8); }), 2);
        EXPECT_EQ(ZUL_ImageSlots[2].bits, 8);
        EXPECT_EQ(Title(2), L"result(100%)[8bit]");
        RECT r = gui::WindowRect(ZUL_ImageSlots[2].hwnd);
        EXPECT_EQ(r.left, 0);
        EXPECT_EQ(r.top, 0);
        EXPECT_EQ(ZUL_CurrentImage, 2);
        int wide = 2 * GetSystemMetrics(SM_CXSCREEN);
        // Slot 3 is free, so the -1 comes from the width of twice the screen, which the ordinary
        // limits refuse.
        EXPECT_EQ(gui::OnWorkerResult([=] { return CreateInFirstFreeSlot("no", wide, 1, 32); }), -1);
        EXPECT_EQ(ZUL_ImageSlots[3].used, 0);
    });
}

// ---- destruction ------------------------------------------------------------

TEST(ImageDestroy, FreesTheSlotAndKeepsTheHistory)
{
    gui::RunFramework(nullptr, nullptr, [] {
        ASSERT_EQ(Create32(0, "a", 20, 20, 100), 0);
        ASSERT_EQ(Create32(1, "b", 20, 20, 100), 0);
        HWND w = ZUL_ImageSlots[1].hwnd;
        EXPECT_EQ(gui::OnWorkerResult([] { return ZUL_DestroyImage(1); }), 0);
        EXPECT_EQ(ZUL_ImageSlots[1].used, 0);
        EXPECT_FALSE(IsWindow(w));
        // Destroying the current image does not choose another one. ZUL_CurrentImage may therefore
        // name a free slot, and users of it must check that the slot is live.
        EXPECT_EQ(ZUL_CurrentImage, 1);
        EXPECT_EQ(ZUL_ImageHistory[0], 0);
        // A free slot and a number out of range get the same answer, 1, so destroying twice does
        // no harm.
        EXPECT_EQ(gui::OnWorkerResult([] { return ZUL_DestroyImage(1); }), 1);
        EXPECT_EQ(gui::OnWorkerResult([] { return ZUL_DestroyImage(256); }), 1);
        EXPECT_EQ(gui::OnWorkerResult([] { return ZUL_DestroyImage(-3); }), 1);
        // The slot number is free again.
        EXPECT_EQ(Create8(1, "c", 20, 20, 100), 0);
    });
}

TEST(ImageDestroy, CloseBoxFreesTheSlot)
{
    gui::RunFramework(nullptr, nullptr, [] {
        ASSERT_EQ(Create32(5, "closing", 20, 20, 100), 0);
        HWND w = ZUL_ImageSlots[5].hwnd;
        // Posted, not sent: the call returns before the window's thread has handled the message,
        // so the test has to wait for the window to disappear.
        PostMessageW(w, WM_CLOSE, 0, 0);
        EXPECT_TRUE(gui::WaitFor([&] { return !IsWindow(w); }));
        EXPECT_EQ(ImageSlotUsed(5), 0);
        EXPECT_EQ(ZUL_CurrentImage, 5);
    });
}

// ---- current image and history ---------------------------------------------

TEST(ImageHistory, NineSelectionsDropTheOldestAndRestoreWalksBack)
{
    gui::RunFramework(nullptr, nullptr, [] {
        for (int i = 0; i < 10; i++)
            ASSERT_EQ(Create32(i, "h", 16, 16, 100), 0);
        gui::OnWorker([] {
            // Written directly instead of through ZUL_SelectImage, so no history entry is added.
            // The nine selections then push images 0 to 8 into eight places, and the first one
            // pushed falls out.
            ZUL_CurrentImage = 0;
            for (int i = 1; i <= 9; i++)
                ZUL_SelectImage(i);
        });
        EXPECT_EQ(ZUL_CurrentImage, 9);
        for (int k = 0; k < 8; k++)
            EXPECT_EQ(ZUL_ImageHistory[k], 8 - k) << k;  // image 0 has dropped out

        // Restore from the main thread as the control window does.
        int restored = -1;
        // Image 8, the newest entry, becomes current and the others move up one place. The image
        // that was current, 9, is not kept anywhere.
        gui::OnMain([&] { restored = ZUL_RestoreImage(); });
        EXPECT_EQ(restored, 0);
        EXPECT_EQ(ZUL_CurrentImage, 8);
        const int after[8] = {7, 6, 5, 4, 3, 2, 1, 1};  // entry 7 is kept
        for (int k = 0; k < 8; k++)
            EXPECT_EQ(ZUL_ImageHistory[k], after[k]) << k;
    });
}

TEST(ImageHistory, RefusedSelectAndRestoreChangeNothing)
{
    gui::RunFramework(nullptr, nullptr, [] {
        ASSERT_EQ(Create32(1, "a", 16, 16, 100), 0);
        ASSERT_EQ(Create32(2, "b", 16, 16, 100), 0);
        // Creating an image pushes the previous current one, so the newest entry is image 1.
        // Destroying it next leaves the history pointing at a free slot.
        ASSERT_EQ(ZUL_ImageHistory[0], 1);
        ASSERT_EQ(gui::OnWorkerResult([] { return ZUL_DestroyImage(1); }), 0);
        int before[8];
        memcpy(before, ZUL_ImageHistory, sizeof before);
        // Restore looks at the newest entry and refuses when that is not live. It neither skips to
        // an older entry nor removes the dead one, as the comparison with the saved copy shows.
        EXPECT_EQ(gui::OnWorkerResult([] { return ZUL_RestoreImage(); }), 1);
        EXPECT_EQ(gui::OnWorkerResult([] { return ZUL_SelectImage(1); }), 1);
        EXPECT_EQ(gui::OnWorkerResult([] { return ZUL_SelectImage(256); }), 1);
        EXPECT_EQ(gui::OnWorkerResult([] { return ZUL_SelectImage(-1); }), 1);
        EXPECT_EQ(ZUL_CurrentImage, 2);
        EXPECT_EQ(memcmp(before, ZUL_ImageHistory, sizeof before), 0);
        // A history entry out of range is not a live slot either.
        ZUL_ImageHistory[0] = 4000;
        EXPECT_EQ(gui::OnWorkerResult([] { return ZUL_RestoreImage(); }), 1);
        EXPECT_EQ(ZUL_CurrentImage, 2);
    });
}

// Selections on the worker and restores on the main thread at the same time
// never tear the history: every entry is always one of the live images.
TEST(ImageHistory, SelectAndRestoreFromTwoThreads)
{
    gui::RunFramework(nullptr, nullptr, [] {
        for (int i = 0; i < 3; i++)
            ASSERT_EQ(Create32(i, "t", 16, 16, 100), 0);
        // The worker adds 1 and the main thread adds 2, so the value 3 means that both loops have
        // finished and the history can be read without further changes.
        std::atomic<int> done{0};
        gui::OnWorkerAsync([&] {
            for (int n = 0; n < 20000; n++)
                ZUL_SelectImage(n % 3);
            done += 1;
        });
        // Restores may be refused or succeed depending on how the threads interleave, so their
        // results are ignored. What counts is that the state stays valid at the end.
        gui::OnMainAsync([&] {
            for (int n = 0; n < 20000; n++)
                ZUL_RestoreImage();
            done += 2;
        });
        ASSERT_TRUE(gui::WaitFor([&] { return done == 3; }, 20000));
        for (int k = 0; k < 8; k++)
            EXPECT_TRUE(ZUL_ImageHistory[k] >= 0 && ZUL_ImageHistory[k] < 3) << ZUL_ImageHistory[k];
        EXPECT_TRUE(ZUL_CurrentImage >= 0 && ZUL_CurrentImage < 3);
    });
}

// ---- drawing, colour table, titles ------------------------------------------

TEST(ImageUpdate, CopiesAtOneHundredAndStretchesOtherwise)
{
    gui::RunFramework(nullptr, nullptr, [] {
        ASSERT_EQ(Create32(0, "u", 200, 150, 100, 100, 100), 0);
        ASSERT_EQ(Create32(1, "v", 200, 150, 200, 500, 100), 0);
        for (int i : {0, 1}) {
            unsigned int *p = ZUL_Pixels32[i];
            // The index is x + y * width: (10, 20) is word 4010. The second marker, (199, 149), is
            // word 29999, the last pixel of the image.
            p[10 + 20 * 200] = 0xFF0000;
            p[199 + 149 * 200] = 0x00FF00;
        }
        // Joining the two results with a bitwise or gives 0 only if both updates returned 0.
        EXPECT_EQ(gui::OnWorkerResult([] { return ZUL_UpdateImage(0) | ZUL_UpdateImage(1); }), 0);
        HWND a = ZUL_ImageSlots[0].hwnd, b = ZUL_ImageSlots[1].hwnd;
        EXPECT_TRUE(WaitScreenColor(a, 10, 20, 0xFF0000));
        EXPECT_TRUE(WaitScreenColor(a, 199, 149, 0x00FF00));
        // At 200 % image pixel (10, 20) covers window columns 20 to 21 and rows 40 to 41, so this
        // reads its far corner. In the same way (399, 299) is the far corner of pixel (199, 149).
        EXPECT_TRUE(WaitScreenColor(b, 21, 41, 0xFF0000));
        EXPECT_TRUE(WaitScreenColor(b, 399, 299, 0x00FF00));
        // Window position (25, 41) belongs to image pixel (12, 20), which was never written. A
        // marker stretched too far would show up here.
        EXPECT_EQ(ScreenColor(b, 25, 41), 0);
        EXPECT_EQ(gui::OnWorkerResult([] { return ZUL_UpdateImage(7); }), 1);
        EXPECT_EQ(gui::OnWorkerResult([] { return ZUL_UpdateImage(256); }), 1);
    });
}

TEST(ImageUpdate, PaintShowsThePixels)
{
    gui::RunFramework(nullptr, nullptr, [] {
        ASSERT_EQ(Create32(0, "p", 100, 80, 100, 50, 50), 0);
        // The pixel is written without ZUL_UpdateImage, so it can reach the screen only through
        // the WM_PAINT that the invalidation causes.
        ZUL_Pixels32[0][5 + 6 * 100] = 0x0000FF;
        HWND w = ZUL_ImageSlots[0].hwnd;
        InvalidateRect(w, nullptr, FALSE);
        EXPECT_TRUE(WaitScreenColor(w, 5, 6, 0x0000FF));
    });
}

TEST(ImagePalette, SetGetAndShow)
{
    gui::RunFramework(nullptr, nullptr, [] {
        ASSERT_EQ(Create32(1, "rgb", 20, 20, 100), 0);
        int table[256];
        // The palette calls answer 2 when the current image is a 32-bit one, and 1 when the
        // current number is a free slot or out of range, as the next steps show.
        EXPECT_EQ(gui::OnWorkerResult([&] { return ZUL_GetPalette(table); }), 2);
        EXPECT_EQ(gui::OnWorkerResult([&] { return ZUL_SetPalette(table, 4); }), 2);
        ZUL_CurrentImage = 9;
        EXPECT_EQ(gui::OnWorkerResult([&] { return ZUL_GetPalette(table); }), 1);
        ZUL_CurrentImage = 300;
        EXPECT_EQ(gui::OnWorkerResult([&] { return ZUL_SetPalette(table, 4); }), 1);

        ASSERT_EQ(Create8(0, "ind", 120, 100, 100, 80, 80), 0);
        const int colors[3] = {0x102030, 0xFF0000, 0x0000FF};
        EXPECT_EQ(gui::OnWorkerResult([&] { return ZUL_SetPalette(colors, 3); }), 0);
        ASSERT_EQ(gui::OnWorkerResult([&] { return ZUL_GetPalette(table); }), 0);
        EXPECT_EQ(table[0], 0x102030);
        EXPECT_EQ(table[1], 0xFF0000);
        EXPECT_EQ(table[2], 0x0000FF);
        EXPECT_EQ(table[3], 0x030303);  // the rest of the grey ramp stays
        EXPECT_EQ(table[255], 0xFFFFFF);
        // Counts outside 0..256 neither read past the caller's table nor fail.
        EXPECT_EQ(gui::OnWorkerResult([&] { return ZUL_SetPalette(colors, -4); }), 0);
        // A full table replaces the whole grey ramp, so entry 255 changes as well. A short table
        // such as the three colours above changes just its own entries.
        std::vector<int> big(256, 0x00AA00);
        EXPECT_EQ(gui::OnWorkerResult([&] { return ZUL_SetPalette(big.data(), 256); }), 0);
        ASSERT_EQ(gui::OnWorkerResult([&] { return ZUL_GetPalette(table); }), 0);
        EXPECT_EQ(table[255], 0x00AA00);

        // The window shows the new colours after the invalidation.
        EXPECT_EQ(gui::OnWorkerResult([&] { return ZUL_SetPalette(colors, 3); }), 0);
        // Byte 3 + 4 * 120 = 483 is pixel (3, 4). Its value 2 selects the third colour, blue,
        // while the untouched neighbour at (4, 4) has index 0 and shows 0x102030.
        ZUL_Pixels8[0][3 + 4 * 120] = 2;
        gui::OnWorker([] { InvalidateRect(ZUL_ImageSlots[0].hwnd, nullptr, FALSE); });
        EXPECT_TRUE(WaitScreenColor(ZUL_ImageSlots[0].hwnd, 3, 4, 0x0000FF));
        EXPECT_TRUE(WaitScreenColor(ZUL_ImageSlots[0].hwnd, 4, 4, 0x102030));
    });
}

TEST(ImageTitle, LongNamesAreCutKeepingTheZoom)
{
    gui::RunFramework(nullptr, nullptr, [] {
        std::string name(300, 'n');
        ASSERT_EQ(gui::OnWorkerResult([&] { return ZUL_CreateImage8(0, name.c_str(), -1, -1, 30, 30, 100); }), 0);
        std::wstring t = Title(0);
        // The zoom is read from the slot because a 30 x 30 image may have been enlarged to the
        // minimum window. With a zoom of 400 the suffix has 12 characters, which leaves 243 of the
        // 300 name characters in a title of 255.
        std::wstring suffix = L"(" + std::to_wstring(ZUL_ImageSlots[0].zoom) + L"%)[8bit]";
        ASSERT_EQ(t.size(), 255u);
        EXPECT_EQ(t.substr(255 - suffix.size()), suffix);
        EXPECT_EQ(std::string(ZUL_ImageSlots[0].name), name);  // the slot keeps the whole name
    });
}

// Request 9004's blit: the bitmap at its own size at (0, 0) of the current image.
TEST(ImagePaste, BitmapGoesToTheCurrentImageOrigin)
{
    gui::RunFramework(nullptr, nullptr, [] {
        ASSERT_EQ(Create32(0, "other", 10, 10, 100), 0);
        ASSERT_EQ(Create32(1, "target", 10, 10, 100), 0);
        gui::OnWorker([] {
            HDC screen = GetDC(nullptr);
            // The bitmap is made from the screen's device context, not from a memory one. A new
            // memory context holds a monochrome bitmap, and a bitmap compatible with it would lose
            // the colours.
            HBITMAP bmp = CreateCompatibleBitmap(screen, 3, 2);
            HDC dc = CreateCompatibleDC(screen);
            HGDIOBJ old = SelectObject(dc, bmp);
            RECT all = {0, 0, 3, 2};
            HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
            FillRect(dc, &all, red);
            SetPixel(dc, 2, 1, RGB(0, 0, 255));
            // A bitmap can be selected into one device context at a time, so it must be released
            // here before the paste can select it into another.
            SelectObject(dc, old);
            DeleteObject(red);
            DeleteDC(dc);
            ReleaseDC(nullptr, screen);
            PasteBitmapIntoCurrentImage(bmp);
            // The bitmap is still the caller's after the paste, and the caller deletes it.
            DeleteObject(bmp);
            // Finishes the drawing batched on this thread, since the checks below read the pixel
            // memory directly and not through GDI.
            GdiFlush();
        });
        const unsigned int *p = ZUL_Pixels32[1];
        // The mask leaves out the top byte, which carries no colour. Words 0 and 12 are the pasted
        // corners (0, 0) and (2, 1). Words 3 and 20 lie just right of and just below the 3 x 2
        // bitmap and must still be zero.
        EXPECT_EQ(p[0] & 0xFFFFFF, 0xFF0000u);
        EXPECT_EQ(p[2 + 1 * 10] & 0xFFFFFF, 0x0000FFu);
        EXPECT_EQ(p[3] & 0xFFFFFF, 0u);
        EXPECT_EQ(p[2 * 10] & 0xFFFFFF, 0u);
        EXPECT_EQ(ZUL_Pixels32[0][0], 0u);
    });
}

}  // namespace
