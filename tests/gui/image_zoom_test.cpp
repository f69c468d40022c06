// Zoom, stretch mode and resize of image windows, through the API and
// through the keys, wheel, commands and prompts of the window.
#include <gtest/gtest.h>
#include <atomic>
#include <string>
#include "image_support.h"
#include "app/app.h"
#include "text/text.h"

using namespace imagetest;

namespace {


// The window shows exactly the view, and the title the zoom.
void ExpectWindowFollows(int index, const std::wstring &name)
{
    // The expected title ends right after the zoom, without the [8bit] and * marks, so this check
    // fits 32-bit images in COLORONCOLOR mode.
    const ImageSlot &s = Slot(index);
    SIZE c = gui::ClientSize(s.hwnd);
    EXPECT_EQ(c.cx, s.viewWidth);
    EXPECT_EQ(c.cy, s.viewHeight);
    // The product is formed in long long so that a large size times a large zoom cannot overflow
    // int. The division then drops the fraction: 640 at 111 % is 710.4, so the view is 710 wide.
    EXPECT_EQ(s.viewWidth, static_cast<int>(static_cast<long long>(s.width) * s.zoom / 100));
    EXPECT_EQ(s.viewHeight, static_cast<int>(static_cast<long long>(s.height) * s.zoom / 100));
    EXPECT_EQ(Title(index), name + L"(" + std::to_wstring(s.zoom) + L"%)");
}

// Zoom goes 100, 111, 123 and back through 111 and 100 to 90, so a step out undoes a step in
// despite the rounding to whole percents. Waiting for the new zoom after a key makes the next step
// start from a known value.
TEST(ImageZoom, CtrlKeysStepAndReset)
{
    gui::RunFramework(nullptr, nullptr, [] {
        ASSERT_EQ(Create32(0, "k", 640, 480, 100, 20, 30), 0);
        HWND w = Slot(0).hwnd;
        gui::RealKey(w, VK_ADD, VK_CONTROL);
        ASSERT_TRUE(WaitZoom(0, 111));
        ExpectWindowFollows(0, L"k");
        EXPECT_EQ(gui::ClientSize(w).cx, 710);
        gui::RealKey(w, VK_ADD, VK_CONTROL);
        ASSERT_TRUE(WaitZoom(0, 123));
        gui::RealKey(w, VK_SUBTRACT, VK_CONTROL);
        ASSERT_TRUE(WaitZoom(0, 111));
        gui::RealKey(w, VK_SUBTRACT, VK_CONTROL);
        ASSERT_TRUE(WaitZoom(0, 100));
        gui::RealKey(w, VK_SUBTRACT, VK_CONTROL);
        ASSERT_TRUE(WaitZoom(0, 90));
        ExpectWindowFollows(0, L"k");
        gui::RealKey(w, VK_NUMPAD0, VK_CONTROL);
        ASSERT_TRUE(WaitZoom(0, 100));
        ExpectWindowFollows(0, L"k");
        // The frame stays where it was.
        RECT r = gui::WindowRect(w);
        EXPECT_EQ(r.left, 20);
        EXPECT_EQ(r.top, 30);

        // Without Ctrl the same keys do nothing (once the worker has seen
        // Ctrl go up: posted keys overtake real input).
        ASSERT_TRUE(gui::SetRealKeyState(VK_CONTROL, false));
        gui::PostKey(w, VK_ADD);
        gui::PostKey(w, VK_SUBTRACT);
        gui::PostKey(w, VK_NUMPAD0);
        // The marker's Tab is posted behind the three keys to the same window, so they have been
        // handled once it returns. Without it the zoom check could pass before the window had
        // looked at them.
        WaitUntilHandled(w, 0);
        EXPECT_EQ(Slot(0).zoom, 100);
    });
}

// Posts a wheel message whose Ctrl or Shift state travels in the message itself, so no real key
// has to be held. The signed delta fills the high word: -120 is stored as 0xFF88.
void PostWheel(HWND hwnd, WORD keys, short delta)
{
    PostMessageW(hwnd, WM_MOUSEWHEEL, MAKEWPARAM(keys, static_cast<WORD>(delta)), 0);
}

TEST(ImageZoom, CtrlWheelStepsOncePerMessage)
{
    gui::RunFramework(nullptr, nullptr, [] {
        ASSERT_EQ(Create32(2, "wh", 400, 300, 100), 0);
        HWND w = Slot(2).hwnd;
        PostWheel(w, MK_CONTROL, -WHEEL_DELTA);  // toward the user: in
        ASSERT_TRUE(WaitZoom(2, 111));
        PostWheel(w, MK_CONTROL, 3 * WHEEL_DELTA);  // away: one step out, whatever the delta
        ASSERT_TRUE(WaitZoom(2, 100));
        // A delta far below WHEEL_DELTA still makes a full step, from 100 to 90. The sign alone
        // decides the direction and deltas are not added up.
        PostWheel(w, MK_CONTROL, 1);
        ASSERT_TRUE(WaitZoom(2, 90));
        ExpectWindowFollows(2, L"wh");

        // None of these may step: a zero delta has no direction, and the other two lack
        // MK_CONTROL.
        PostWheel(w, MK_CONTROL, 0);
        PostWheel(w, 0, -WHEEL_DELTA);
        PostWheel(w, MK_SHIFT, WHEEL_DELTA);
        WaitUntilHandled(w, 2);
        EXPECT_EQ(Slot(2).zoom, 90);

        // A real wheel turn with the real Ctrl key held.
        gui::RealClick(w, 10, 10);
        // Ctrl down, wheel and Ctrl up go out in a single SendInput call, so no other input can
        // slip in between and the wheel turn arrives while Ctrl is held.
        INPUT seq[3] = {};
        seq[0].type = seq[2].type = INPUT_KEYBOARD;
        seq[0].ki.wVk = seq[2].ki.wVk = VK_CONTROL;
        seq[2].ki.dwFlags = KEYEVENTF_KEYUP;
        seq[1].type = INPUT_MOUSE;
        seq[1].mi.dwFlags = MOUSEEVENTF_WHEEL;
        seq[1].mi.mouseData = static_cast<DWORD>(-WHEEL_DELTA);
        SendInput(3, seq, sizeof(INPUT));
        EXPECT_TRUE(WaitZoom(2, 100));
        ExpectWindowFollows(2, L"wh");
    });
}

// Steps in that would pass the screen are fitted down: the window stops
// growing at the screen size and the title shows the fitted zoom.
TEST(ImageZoom, StepsInStopAtTheScreen)
{
    gui::RunFramework(nullptr, nullptr, [] {
        ASSERT_EQ(Create32(1, "s", 800, 600, 100, 0, 0), 0);
        HWND w = Slot(1).hwnd;
        FittedLimits l = MachineLimits();
        // Largest zoom at which a side still fits, rounded down because one percent more would
        // pass the limit. With maxW 1920 and maxH 1057 this gives 240 and 176, and the smaller
        // one, 176, bounds the window.
        int byW = l.maxW * 100 / 800, byH = l.maxH * 100 / 600;
        int top = byW < byH ? byW : byH;
        // Twelve steps of about a ninth would take 100 % to roughly 350 %, so the loop passes the
        // limit as long as top lies below that.
        for (int i = 0; i < 12; i++)
            PostWheel(w, MK_CONTROL, -WHEEL_DELTA);
        ASSERT_TRUE(WaitZoom(1, top));
        // Reaching top is not enough: wheel messages may still be queued. The marker lets them
        // finish, and the second check shows that they left the zoom at top.
        WaitUntilHandled(w, 1);
        EXPECT_EQ(Slot(1).zoom, top);
        ExpectWindowFollows(1, L"s");
        EXPECT_LE(Slot(1).viewWidth, l.maxW);
        EXPECT_LE(Slot(1).viewHeight, l.maxH);
    });
}

TEST(ImageZoom, ZoomCommandsAndTheApi)
{
    gui::RunFramework(nullptr, nullptr, [] {
        ASSERT_EQ(Create32(3, "c", 600, 400, 100), 0);
        // Made last, so this is the current image while image 3 is being zoomed.
        ASSERT_EQ(Create32(4, "other", 100, 100, 100), 0);
        HWND w = Slot(3).hwnd;
        gui::PostCommand(w, CMD_IMAGE_ZOOM_50);
        ASSERT_TRUE(WaitZoom(3, 50));
        ExpectWindowFollows(3, L"c");
        gui::PostCommand(w, CMD_IMAGE_ZOOM_200);
        ASSERT_TRUE(WaitZoom(3, 200));
        ExpectWindowFollows(3, L"c");
        gui::PostCommand(w, CMD_IMAGE_ZOOM_100);
        ASSERT_TRUE(WaitZoom(3, 100));
        EXPECT_EQ(ZUL_CurrentImage, 4);  // zooming does not select

        // A zoom of 0 is not an error; it is raised to the smallest one that gives the minimum
        // window.
        EXPECT_EQ(gui::OnWorkerResult([] { return ZUL_ZoomImage(3, 0); }), 0);
        FittedLimits l = MachineLimits();
        // Both sides must reach their minimum, hence the larger of two quotients rounded up. For
        // minW 121: 12699 / 600 is 21, giving a width of 126, while 20 % would give 120 and fall
        // short.
        EXPECT_EQ(Slot(3).zoom, (l.minW * 100 + 599) / 600 > (l.minH * 100 + 399) / 400
                                    ? (l.minW * 100 + 599) / 600
                                    : (l.minH * 100 + 399) / 400);
        ExpectWindowFollows(3, L"c");
        // 600 * 99999999 does not fit in a 32-bit int, so this also covers the overflow case. The
        // call succeeds with a fitted zoom, and the helper checks that view, window and title
        // agree on it.
        EXPECT_EQ(gui::OnWorkerResult([] { return ZUL_ZoomImage(3, 99999999); }), 0);
        ExpectWindowFollows(3, L"c");
        // 1 means that there is no such image, as opposed to 2 for a zoom that cannot be fitted.
        EXPECT_EQ(gui::OnWorkerResult([] { return ZUL_ZoomImage(9, 100); }), 1);
        EXPECT_EQ(gui::OnWorkerResult([] { return ZUL_ZoomImage(256, 100); }), 1);
        EXPECT_EQ(gui::OnWorkerResult([] { return ZUL_ZoomImage(-2, 100); }), 1);
    });
}

// A zoom that cannot be fitted changes nothing and the window keeps working.
TEST(ImageZoom, FailedZoomLeavesTheWindowWorking)
{
    gui::RunFramework(nullptr, nullptr, [] {
        int wide = 2 * GetSystemMetrics(SM_CXSCREEN);
        // Twice the screen's width by one pixel has no fitting zoom: the width needs 50 % or less,
        // but below 100 % the height rounds down to 0. It can be created here because the FL call
        // does not apply the screen's limits.
        ASSERT_EQ(gui::OnWorkerResult([=] { return ZUL_CreateImageFL(6, "f", 0, 100, wide, 1, 100); }), 0);
        ZUL_ImageSlots[6].fitScreen = 1;  // now only the screen's limits apply
        HWND w = Slot(6).hwnd;
        RECT before = gui::WindowRect(w);
        EXPECT_EQ(gui::OnWorkerResult([] { return ZUL_ZoomImage(6, 50); }), 2);
        EXPECT_EQ(ImageSlotUsed(6), 1);
        EXPECT_EQ(Slot(6).zoom, 100);
        EXPECT_EQ(Slot(6).viewWidth, wide);
        EXPECT_EQ(Slot(6).viewHeight, 1);
        EXPECT_EQ(Title(6), L"f(100%)");
        RECT after = gui::WindowRect(w);
        EXPECT_EQ(memcmp(&before, &after, sizeof before), 0);
        EXPECT_EQ(ImageSlotOfWindow(w), 6);

        // Keys still reach it and it still repaints.
        gui::PostKey(w, VK_TAB);
        EXPECT_TRUE(gui::WaitFor([&] { return Title(6) == L"f(100%)*"; }));
        // At 100 % index 5 of the pixel array is client point (5, 0). Writing to the array does
        // not repaint the window, so the invalidation below is needed for the colour to show.
        ZUL_Pixels32[6][5] = 0xFF00FF;
        gui::OnWorker([=] { InvalidateRect(w, nullptr, FALSE); });
        EXPECT_TRUE(WaitScreenColor(w, 5, 0, 0xFF00FF));
    });
}

TEST(ImageStretch, TabTogglesModeAndTitleMark)
{
    gui::RunFramework(nullptr, nullptr, [] {
        ASSERT_EQ(Create8(0, "003", 300, 200, 100), 0);
        HWND w = Slot(0).hwnd;
        EXPECT_EQ(gui::OnWorkerResult([] { return ZUL_GetStretchMode(0); }), COLORONCOLOR);
        gui::PostKey(w, VK_TAB);
        ASSERT_TRUE(gui::WaitFor([&] { return Title(0) == L"003(100%)[8bit]*"; }));
        // The mode has to be set on both the window's DC and the memory DC.
        EXPECT_EQ(gui::OnWorkerResult([] { return GetStretchBltMode(Slot(0).hdcWindow); }), HALFTONE);
        EXPECT_EQ(gui::OnWorkerResult([] { return GetStretchBltMode(Slot(0).hdcMem); }), HALFTONE);
        gui::PostKey(w, VK_TAB);
        ASSERT_TRUE(gui::WaitFor([&] { return Title(0) == L"003(100%)[8bit]"; }));
        EXPECT_EQ(gui::OnWorkerResult([] { return GetStretchBltMode(Slot(0).hdcMem); }), COLORONCOLOR);

        // Other modes leave the DCs alone; free slots answer 1 and 0.
        EXPECT_EQ(gui::OnWorkerResult([] { return ZUL_SetStretchMode(0, BLACKONWHITE); }), 0);
        EXPECT_EQ(gui::OnWorkerResult([] { return ZUL_GetStretchMode(0); }), COLORONCOLOR);
        EXPECT_EQ(gui::OnWorkerResult([] { return ZUL_SetStretchMode(0, HALFTONE); }), 0);
        EXPECT_EQ(gui::OnWorkerResult([] { return ZUL_GetStretchMode(0); }), HALFTONE);
        // A change through the API updates the title mark just as Tab does.
        EXPECT_EQ(Title(0), L"003(100%)[8bit]*");
        EXPECT_EQ(gui::OnWorkerResult([] { return ZUL_SetStretchMode(5, HALFTONE); }), 1);
        // 0 is not a stretch mode, so it cannot be confused with a real answer.
        EXPECT_EQ(gui::OnWorkerResult([] { return ZUL_GetStretchMode(5); }), 0);
        EXPECT_EQ(gui::OnWorkerResult([] { return ZUL_GetStretchMode(256); }), 0);
    });
}

// ---- resize -----------------------------------------------------------------

TEST(ImageResize, KeepsPaletteStretchModeAndPosition)
{
    gui::RunFramework(nullptr, nullptr, [] {
        ASSERT_EQ(Create32(0, "first", 100, 100, 100), 0);
        ASSERT_EQ(Create8(5, "r", 300, 200, 100, 50, 60), 0);
        int colors[256];
        // Entries all differ, so a shifted or reordered palette would be noticed: entry 10 is 245
        // << 8 | 10, or 0xF50A.
        for (int i = 0; i < 256; i++)
            colors[i] = (255 - i) << 8 | i;
        ASSERT_EQ(gui::OnWorkerResult([&] { return ZUL_SetPalette(colors, 256); }), 0);
        ASSERT_EQ(gui::OnWorkerResult([] { return ZUL_SetStretchMode(5, HALFTONE); }), 0);
        // A non-zero pixel, so that the check for a cleared image after the resize means
        // something.
        ZUL_Pixels8[5][0] = 9;
        // Selecting image 0 first makes it visible that the resize selects image 5 and puts 0 at
        // the head of the history. The palette had to be set before this, while 5 was current.
        ASSERT_EQ(gui::OnWorkerResult([] { return ZUL_SelectImage(0); }), 0);
        HWND old = Slot(5).hwnd;

        ASSERT_EQ(gui::OnWorkerResult([] { return ZUL_ResizeImage(5, 400, 150); }), 0);
        const ImageSlot &s = Slot(5);
        EXPECT_FALSE(IsWindow(old));
        EXPECT_NE(s.hwnd, old);
        EXPECT_EQ(s.width, 400);
        EXPECT_EQ(s.height, 150);
        EXPECT_EQ(s.bits, 8);
        EXPECT_EQ(s.zoom, 100);
        RECT r = gui::WindowRect(s.hwnd);
        EXPECT_EQ(r.left, 50);
        EXPECT_EQ(r.top, 60);
        SIZE c = gui::ClientSize(s.hwnd);
        EXPECT_EQ(c.cx, 400);
        EXPECT_EQ(c.cy, 150);
        EXPECT_EQ(Title(5), L"r(100%)[8bit]*");
        EXPECT_EQ(gui::OnWorkerResult([] { return ZUL_GetStretchMode(5); }), HALFTONE);
        EXPECT_EQ(gui::OnWorkerResult([] { return GetStretchBltMode(Slot(5).hdcMem); }), HALFTONE);
        EXPECT_EQ(ZUL_CurrentImage, 5);
        EXPECT_EQ(ZUL_ImageHistory[0], 0);
        int table[256];
        ASSERT_EQ(gui::OnWorkerResult([&] { return ZUL_GetPalette(table); }), 0);
        for (int i = 0; i < 256; i++)
            ASSERT_EQ(table[i], colors[i]) << i;
        // 400 is a multiple of 4, so the 8-bit rows have no padding and the pixels can be walked
        // as one run.
        for (int i = 0; i < 400 * 150; i++)
            ASSERT_EQ(ZUL_Pixels8[5][i], 0) << i;

        // A zoom other than 100 % stays: the new window shows the new size at it.
        ASSERT_EQ(Create32(6, "half", 400, 300, 50), 0);
        ASSERT_EQ(Slot(6).zoom, 50);
        ASSERT_EQ(gui::OnWorkerResult([] { return ZUL_ResizeImage(6, 640, 400); }), 0);
        EXPECT_EQ(Slot(6).zoom, 50);
        EXPECT_EQ(Title(6), L"half(50%)");
        SIZE half = gui::ClientSize(Slot(6).hwnd);
        EXPECT_EQ(half.cx, 320);
        EXPECT_EQ(half.cy, 200);
    });
}

TEST(ImageResize, SizeThatCannotFitLeavesTheImage)
{
    gui::RunFramework(nullptr, nullptr, [] {
        ASSERT_EQ(Create32(2, "keep", 320, 240, 100), 0);
        HWND w = Slot(2).hwnd;
        ZUL_Pixels32[2][17] = 0xABCDEF;
        int wide = 2 * GetSystemMetrics(SM_CXSCREEN);
        // Refused for the same reason as a strip that cannot be zoomed: no percentage fits both
        // sides. The old window, size and pixels must survive, so the check has to come before
        // anything is destroyed.
        EXPECT_EQ(gui::OnWorkerResult([=] { return ZUL_ResizeImage(2, wide, 1); }), 2);
        EXPECT_EQ(ImageSlotUsed(2), 1);
        EXPECT_EQ(Slot(2).hwnd, w);
        EXPECT_TRUE(IsWindow(w));
        EXPECT_EQ(Slot(2).width, 320);
        EXPECT_EQ(ZUL_Pixels32[2][17], 0xABCDEFu);
        EXPECT_EQ(gui::OnWorkerResult([] { return ZUL_ResizeImage(7, 10, 10); }), 1);
        EXPECT_EQ(gui::OnWorkerResult([] { return ZUL_ResizeImage(256, 10, 10); }), 1);

        // Sizes below one become one.
        EXPECT_EQ(gui::OnWorkerResult([] { return ZUL_ResizeImage(2, 0, -3); }), 0);
        EXPECT_EQ(Slot(2).width, 1);
        EXPECT_EQ(Slot(2).height, 1);
        // An FL image is made again fitted to the screen: a size only the
        // free limits allow is refused and leaves it, another one fits it.
        ASSERT_EQ(gui::OnWorkerResult([] { return ZUL_CreateImageFL(3, "fl", 0, 0, 100, 100, 100); }), 0);
        EXPECT_EQ(gui::OnWorkerResult([=] { return ZUL_ResizeImage(3, wide, 1); }), 2);
        // The flag changes only with a resize that succeeds; after the refusal the image is still
        // a free one.
        EXPECT_EQ(Slot(3).fitScreen, 0);
        EXPECT_EQ(Slot(3).width, 100);
        EXPECT_EQ(gui::OnWorkerResult([] { return ZUL_ResizeImage(3, 200, 50); }), 0);
        EXPECT_EQ(Slot(3).fitScreen, 1);
        EXPECT_EQ(gui::ClientSize(Slot(3).hwnd).cx, 200);
    });
}

// ---- prompts ------------------------------------------------------------------

HWND WaitPrompt()
{
    // An open text window alone does not show that a line is being read, so the mark is awaited
    // too. After a timeout the slot's handle is returned as it stands.
    gui::WaitFor([] { return ZUL_TextSlots[0].used != 0 && LineInputMark.load() == 1; });
    return ZUL_TextSlots[0].hwnd;
}

TEST(ImagePrompt, TypedZoom)
{
    gui::RunFramework(nullptr, nullptr, [] {
        ASSERT_EQ(Create32(4, "tz", 500, 400, 100), 0);
        HWND w = Slot(4).hwnd;
        gui::PostCommand(w, CMD_IMAGE_TYPED_ZOOM);
        HWND text = WaitPrompt();
        ASSERT_NE(text, nullptr);
        // Leading blanks and the plus sign are accepted and reading stops at the x, so the line
        // counts as 150. The carriage return ends the input.
        gui::SendChars(text, L"  +150x7\r");
        ASSERT_TRUE(WaitZoom(4, 150));
        ExpectWindowFollows(4, L"tz");
        EXPECT_EQ(ZUL_CurrentTextWindow, 0);

        // Letters only: the smallest zoom that reaches the minimum window.
        gui::PostCommand(w, CMD_IMAGE_TYPED_ZOOM);
        text = WaitPrompt();
        gui::SendChars(text, L"abc\r");
        FittedLimits l = MachineLimits();
        // Text without digits counts as 0, which is raised to the minimum window, with quotients
        // rounded up so that neither side falls short.
        int byW = (l.minW * 100 + 499) / 500, byH = (l.minH * 100 + 399) / 400;
        ASSERT_TRUE(WaitZoom(4, byW > byH ? byW : byH));
        ExpectWindowFollows(4, L"tz");
    });
}

TEST(ImagePrompt, TypedResize)
{
    gui::RunFramework(nullptr, nullptr, [] {
        ASSERT_EQ(Create32(4, "tr", 500, 400, 100, 40, 50), 0);
        HWND w = Slot(4).hwnd;
        gui::PostCommand(w, CMD_IMAGE_TYPED_RESIZE);
        HWND text = WaitPrompt();
        ASSERT_NE(text, nullptr);
        // The text window and the mark look alike for both prompts. The remembered cursor line
        // tells the second from the first, so that 200 is not typed into the width.
        int firstLine = ZUL_TextSlots[0].cursorY;
        gui::SendChars(text, L"320\r");
        // The second prompt is on the next line.
        ASSERT_TRUE(gui::WaitFor([&] { return ZUL_TextSlots[0].cursorY != firstLine && LineInputMark.load() == 1; }));
        gui::SendChars(text, L"200\r");
        // The resize replaces the window, so the slot is tested for use before its width is read,
        // and the handle is fetched again below instead of reusing w.
        ASSERT_TRUE(gui::WaitFor([] { return ImageSlotUsed(4) && Slot(4).width == 320; }));
        EXPECT_EQ(Slot(4).height, 200);
        RECT r = gui::WindowRect(Slot(4).hwnd);
        EXPECT_EQ(r.left, 40);
        EXPECT_EQ(r.top, 50);
        EXPECT_EQ(ZUL_CurrentImage, 4);
    });
}

}  // namespace
