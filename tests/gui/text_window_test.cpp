// Text windows and printing through the real framework under Wine: slots,
// opening and destroying, printing with wrapping and scrolling, the colour
// stack, clearing, resizing and painting.  Cell sizes come from the slot.
#include <gtest/gtest.h>
#include <atomic>
#include <cstdio>
#include <string>
#include "harness.h"
#include "app/app.h"
#include "text_testutil.h"

using namespace textutil;

namespace {

// Checks opening, selecting, resizing and destroying text windows, and what printing leaves in
// their back buffers. The driver lambda given to RunFramework hands the library calls to the
// worker thread through OnWorker or the helpers built on it, and relies on them being finished
// when that returns. It then compares the return codes, the fields of the slot and a pixel
// snapshot taken on the worker under the buffer lock. Expected positions are worked out from the
// slot's measured cell size, so they hold for whatever font the machine supplies.
const uint32_t kWhite = 0xFFFFFF;
// The order is 0x00RRGGBB, as Snapshot::At returns it, not the COLORREF order of GDI, where pure
// red is 0x0000FF. ZUL_PushTextColor is given its colours in the same order.
const uint32_t kRed = 0xFF0000;
const uint32_t kGreen = 0x00FF00;
const uint32_t kBlue = 0x0000FF;

TEST(TextWindow, OpenCreatesTheWindowAsSpecified)
{
    gui::RunFramework(nullptr, nullptr, [] {
        // Starts at -1 because 0, 1 and 2 are return codes the tests expect, so a result that was
        // never written cannot pass for one.
        int result = -1;
        OpenOnWorker(3, 50, 60, 320, 200, &result);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(ZUL_CurrentTextWindow, 3);
        const TextSlot &s = Slot(3);
        ASSERT_EQ(s.used, 1);
        HWND hwnd = s.hwnd;
        wchar_t cls[32];
        GetClassNameW(hwnd, cls, 32);
        EXPECT_STREQ(cls, L"zul_twi");
        EXPECT_EQ(gui::WindowText(hwnd), L"TextWindow 3");
        // The bits are WS_VISIBLE (0x10000000), WS_CAPTION (0x00C00000), WS_SYSMENU (0x00080000)
        // and WS_THICKFRAME (0x00040000). Masking first leaves out other style bits, such as the
        // WS_CLIPSIBLINGS that the system adds to top-level windows.
        EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)) & 0x10CC0000u, 0x10CC0000u);
        // The system sets WS_EX_WINDOWEDGE by itself on a window with such a frame, so it is
        // masked out before asking for no extended style.
        EXPECT_EQ(GetWindowLongW(hwnd, GWL_EXSTYLE) & ~WS_EX_WINDOWEDGE, 0);
        // An owned window stays above its owner and is destroyed together with it.
        EXPECT_EQ(GetWindow(hwnd, GW_OWNER), gui::ControlWindow());
        EXPECT_EQ(GetMenu(hwnd), nullptr);
        RECT client;
        GetClientRect(hwnd, &client);
        // The size asked for is that of the client area, while the position checked below is the
        // corner of the outer frame.
        EXPECT_EQ(client.right, 320);
        EXPECT_EQ(client.bottom, 200);
        EXPECT_EQ(gui::WindowRect(hwnd).left, 50);
        EXPECT_EQ(gui::WindowRect(hwnd).top, 60);
        EXPECT_EQ(s.width, 320);
        EXPECT_EQ(s.height, 200);
        EXPECT_EQ(s.cursorX, 0);
        EXPECT_EQ(s.cursorY, 0);
        EXPECT_EQ(s.textColor, 0xFFFFFF);
        EXPECT_EQ(s.backColor, 0);
        // The saved pairs must start white on black like the current pair, so that a pop on a
        // fresh slot has defined colours to take.
        for (int i = 0; i < 8; i++) {
            EXPECT_EQ(s.textColorStack[i], 0xFFFFFF);
            EXPECT_EQ(s.backColorStack[i], 0);
        }
        EXPECT_EQ(s.logState, 0);
        // The cell is the OEM fixed font's average width and height.
        HDC screen = GetDC(nullptr);
        // The previous font goes back into the DC before it is released. The stock font itself
        // needs no deletion.
        HGDIOBJ old = SelectObject(screen, GetStockObject(OEM_FIXED_FONT));
        TEXTMETRICW tm;
        GetTextMetricsW(screen, &tm);
        SelectObject(screen, old);
        ReleaseDC(nullptr, screen);
        EXPECT_EQ(s.cellWidth, tm.tmAveCharWidth);
        EXPECT_EQ(s.cellHeight, tm.tmHeight);
        // BufferBlack is also true for the empty snapshot that BackBuffer gives for a free slot,
        // so this check depends on the assertion above that the slot is used.
        EXPECT_TRUE(BufferBlack(BackBuffer(3)));
    });
}

TEST(TextWindow, OpeningAnOpenWindowBringsItForward)
{
    gui::RunFramework(nullptr, nullptr, [] {
        OpenOnWorker(3, 10, 10, 300, 200);
        OpenOnWorker(4, 400, 10, 300, 200);
        EXPECT_EQ(ZUL_CurrentTextWindow, 4);
        int result = -1;
        // Position and size differ from those of the first call, so the width of 300 and the left
        // edge of 10 checked below can only come from that one. The return code is 1 for a window
        // already open, against 0 for a new one.
        OpenOnWorker(3, 600, 600, 100, 100, &result);
        EXPECT_EQ(result, 1);
        EXPECT_EQ(ZUL_CurrentTextWindow, 3);
        EXPECT_EQ(Slot(3).width, 300);
        RECT client;
        GetClientRect(Slot(3).hwnd, &client);
        EXPECT_EQ(client.right, 300);
        EXPECT_EQ(gui::WindowRect(Slot(3).hwnd).left, 10);
        // Opening it again brings it forward.
        EXPECT_TRUE(gui::BringsToForeground(Slot(3).hwnd, [] { OpenOnWorker(3, 600, 600, 100, 100); }));
    });
}

TEST(TextWindow, DefaultSizesAndShowTextWindow)
{
    gui::RunFramework(nullptr, nullptr, [] {
        // Two different negative sizes are passed, so the defaults of 400 and 300 must apply to
        // more than the exact value -1.
        OpenOnWorker(7, -1, -1, -5, -1);
        EXPECT_EQ(Slot(7).width, 400);
        EXPECT_EQ(Slot(7).height, 300);
        RECT client;
        GetClientRect(Slot(7).hwnd, &client);
        EXPECT_EQ(client.right, 400);
        EXPECT_EQ(client.bottom, 300);

        // With the current window open ShowTextWindow only brings it forward.
        EXPECT_TRUE(gui::BringsToForeground(Slot(7).hwnd, [] { gui::OnWorker([] { ZUL_ShowTextWindow(); }); }));
        // Window 7 was current and open, so ZUL_ShowTextWindow must not have opened window 0
        // beside it.
        EXPECT_EQ(Slot(0).used, 0);
        gui::OnWorker([] { ZUL_DestroyTextWindow(7); });

        // With none open it opens window 0, 400 x 300, roughly centred.
        gui::OnWorker([] { ZUL_ShowTextWindow(); });
        // A destroyed last window leaves its number current, here 7, so this also shows that
        // window 0 is opened rather than the current number again. The assertion stops the test
        // before the null or stale handle of a free slot is used.
        ASSERT_EQ(Slot(0).used, 1);
        EXPECT_EQ(ZUL_CurrentTextWindow, 0);
        GetClientRect(Slot(0).hwnd, &client);
        EXPECT_EQ(client.right, 400);
        EXPECT_EQ(client.bottom, 300);
        RECT r = gui::WindowRect(Slot(0).hwnd);
        // Half the default client size is taken off the middle of the screen, without counting the
        // frame: with a width of 1024 the left edge is 512 - 200 = 312.
        EXPECT_EQ(r.left, GetSystemMetrics(SM_CXFULLSCREEN) / 2 - 200);
        EXPECT_EQ(r.top, GetSystemMetrics(SM_CYFULLSCREEN) / 2 - 150);
    });
}

TEST(TextWindow, SelectAndDestroyChecks)
{
    gui::RunFramework(nullptr, nullptr, [] {
        OpenOnWorker(2, 0, 0, 200, 100);
        int results[6];
        gui::OnWorker([&] {
            // Refused calls return 1, both for the numbers 256 and -1 and for slots that are
            // merely free (5 and 9). Only the last call names an open window and returns 0.
            results[0] = ZUL_SelectTextWindow(256);
            results[1] = ZUL_SelectTextWindow(5);       // free
            results[2] = ZUL_SelectTextWindow(-1);
            results[3] = ZUL_DestroyTextWindow(256);
            results[4] = ZUL_DestroyTextWindow(9);      // free
            results[5] = ZUL_SelectTextWindow(2);
        });
        EXPECT_EQ(results[0], 1);
        EXPECT_EQ(results[1], 1);
        EXPECT_EQ(results[2], 1);
        EXPECT_EQ(results[3], 1);
        EXPECT_EQ(results[4], 1);
        EXPECT_EQ(results[5], 0);
        EXPECT_EQ(ZUL_CurrentTextWindow, 2);
    });
}

TEST(TextWindow, DestroyingTheCurrentWindowSelectsTheNextOpenOne)
{
    gui::RunFramework(nullptr, nullptr, [] {
        // Window 5 is opened first so that window 0 ends up current. Slots 1 to 4 stay free, and
        // the choice of a new current window has to pass over them.
        OpenOnWorker(5, 300, 0, 200, 100);
        OpenOnWorker(0, 0, 0, 200, 100);
        ASSERT_EQ(ZUL_CurrentTextWindow, 0);
        // The handle is kept here because the slot is free after the destroy, and IsWindow needs
        // the old value.
        HWND first = Slot(0).hwnd;
        int result = -1;
        gui::OnWorker([&] { result = ZUL_DestroyTextWindow(0); });
        EXPECT_EQ(result, 0);
        EXPECT_EQ(Slot(0).used, 0);
        EXPECT_FALSE(IsWindow(first));
        EXPECT_EQ(ZUL_CurrentTextWindow, 5);

        // The last open window: its number stays current and printing does
        // nothing until a window is opened.
        gui::OnWorker([&] { result = ZUL_DestroyTextWindow(5); });
        EXPECT_EQ(result, 0);
        EXPECT_EQ(ZUL_CurrentTextWindow, 5);
        // Window 5 is current but no longer open. If the line feed took effect, cursorY would move
        // down by one cell height, which the check below would show.
        PrintOnWorker("nothing\n");
        gui::OnWorker([] { ZUL_ClearTextWindow(); ZUL_PushTextColor(1, 2); ZUL_PopTextColor(); });
        EXPECT_EQ(Slot(5).used, 0);
        EXPECT_EQ(Slot(5).cursorY, 0);
        EXPECT_EQ(FindWindowW(L"zul_twi", nullptr), nullptr);
    });
}

TEST(TextWindow, CloseMessageDestroysTheWindow)
{
    gui::RunFramework(nullptr, nullptr, [] {
        OpenOnWorker(1, 0, 0, 200, 100);
        HWND hwnd = Slot(1).hwnd;
        // The message is posted to the queue of the thread that owns the window and is handled
        // only when that thread pumps, hence the wait instead of an immediate check.
        PostMessageW(hwnd, WM_CLOSE, 0, 0);
        EXPECT_TRUE(gui::WaitFor([&] { return !IsWindow(hwnd); }));
        EXPECT_EQ(Slot(1).used, 0);
    });
}

TEST(Printing, AbcTwiceThenALoneLineFeed)
{
    gui::RunFramework(nullptr, nullptr, [] {
        OpenOnWorker(0, 0, 0, 400, 300);
        const int cw = Slot(0).cellWidth, ch = Slot(0).cellHeight;
        PrintOnWorker("abc");
        PrintOnWorker("abc");
        EXPECT_EQ(Slot(0).cursorX, 6 * cw);
        EXPECT_EQ(Slot(0).cursorY, 0);
        // Taken before the line feed, so that the whole buffer can be compared with its state
        // afterwards.
        Snapshot before = BackBuffer(0);
        for (int i = 0; i < 6; i++)
            EXPECT_TRUE(Shows(before, CellAt(0, i, 0), kWhite)) << i;
        EXPECT_TRUE(Blank(before, CellAt(0, 6, 0)));

        PrintOnWorker("\n");
        EXPECT_EQ(Slot(0).cursorX, 0);
        EXPECT_EQ(Slot(0).cursorY, ch);
        EXPECT_EQ(BackBuffer(0).pixels, before.pixels);  // the line feed draws nothing
    });
}

TEST(Printing, WrapsAtTheRightEdge)
{
    gui::RunFramework(nullptr, nullptr, [] {
        OpenOnWorker(0, 0, 0, 400, 300);
        const int cw = Slot(0).cellWidth, ch = Slot(0).cellHeight;
        // With a cell 8 pixels wide this is 50. The 51 characters printed next fill row 0 and put
        // one on row 1, which leaves the cursor at x = 8.
        const int perLine = 400 / cw;
        gui::OnWorker([] { ZUL_Printf("%s", std::string(400 / Slot(0).cellWidth + 1, 'x').c_str()); });
        EXPECT_EQ(Slot(0).cursorY, ch);
        EXPECT_EQ(Slot(0).cursorX, cw);
        Snapshot snap = BackBuffer(0);
        EXPECT_TRUE(Shows(snap, CellAt(0, perLine - 1, 0), kWhite));
        EXPECT_TRUE(Shows(snap, CellAt(0, 0, 1), kWhite));
        EXPECT_TRUE(Blank(snap, CellAt(0, 1, 1)));

        // A two-cell character that would end past the edge moves whole; é
        // is above 0x80 after conversion, so it takes two cells.
        gui::OnWorker([] { ZUL_ClearTextWindow(); });
        // With 50 cells on a line, 49 are taken and the last character needs two, 51 in all. It
        // goes to row 1 as a whole, and the last cell of row 0 stays blank.
        gui::OnWorker([=] { ZUL_Printf("%s\xE9", std::string(perLine - 1, 'x').c_str()); });
        EXPECT_EQ(Slot(0).cursorY, ch);
        EXPECT_EQ(Slot(0).cursorX, 2 * cw);
        snap = BackBuffer(0);
        EXPECT_TRUE(Shows(snap, CellAt(0, 0, 1, 2), kWhite));
        EXPECT_TRUE(Blank(snap, CellAtPixel(0, (perLine - 1) * cw, 0, 1)));

        // One cell more room: it stays on the line and ends at 2 cells past.
        gui::OnWorker([] { ZUL_ClearTextWindow(); });
        // Here 48 + 2 fills the 50 cells exactly. The cursor then rests on the right edge of the
        // same row: a full line does not wrap until another character has to be placed.
        gui::OnWorker([=] { ZUL_Printf("%s\xE9", std::string(perLine - 2, 'x').c_str()); });
        EXPECT_EQ(Slot(0).cursorY, 0);
        EXPECT_EQ(Slot(0).cursorX, perLine * cw);
    });
}

// Each line gets its own colour, so the rows show which line ended where.
TEST(Printing, ScrollsOneLineAtTheBottom)
{
    gui::RunFramework(nullptr, nullptr, [] {
        OpenOnWorker(0, 0, 0, 400, 300);
        const int ch = Slot(0).cellHeight;
        int visible = 0;
        // A line counts only if it ends strictly above the bottom edge. A cell height of 16 gives
        // 18 lines, the last ending at 288, while a height of 12 gives 24, because a 25th would
        // end exactly at 300.
        while (visible * ch + ch < 300)
            visible++;
        const int lastTop = (visible - 1) * ch;
        const uint32_t palette[4] = {kRed, kGreen, kBlue, 0xFFFF00};
        const int lines = visible + 3;
        for (int k = 0; k < lines; k++) {
            gui::OnWorker([&] {
                ZUL_PushTextColor(static_cast<int>(palette[k % 4]), 0);
                ZUL_Printf("#%d\n", k);
                ZUL_PopTextColor();
            });
            // Line k leaves the cursor at (k + 1) * ch as long as nothing has scrolled. For 18
            // visible lines, k = 16 puts it on the last usable row, and every later line feed
            // scrolls.
            if (k == visible - 2) {
                EXPECT_EQ(Slot(0).cursorY, lastTop);
            }
        }
        EXPECT_EQ(Slot(0).cursorY, lastTop);
        EXPECT_EQ(Slot(0).cursorX, 0);
        Snapshot snap = BackBuffer(0);
        const int scrolls = lines - visible + 1;
        for (int row = 0; row < visible - 1; row++) {
            uint32_t expected = palette[(scrolls + row) % 4];
            EXPECT_TRUE(Shows(snap, CellAt(0, 0, row), expected)) << row;
            // The colour of the line after it must be absent, which catches a buffer scrolled one
            // line too far.
            EXPECT_FALSE(Shows(snap, CellAt(0, 0, row), palette[(scrolls + row + 1) % 4])) << row;
        }
        // The cursor's line and everything below it were cleared black.
        EXPECT_EQ(CountOther(snap, 0, lastTop, 400, 300 - lastTop, 0), 0);
    });
}

TEST(Printing, ColourStackKeepsEightEntries)
{
    gui::RunFramework(nullptr, nullptr, [] {
        OpenOnWorker(0, 0, 0, 400, 300);
        gui::OnWorker([] {
            ZUL_PushTextColor(0xFF0000, 0x000000);
            ZUL_Printf("A");
            ZUL_PopTextColor();
            ZUL_Printf("B");
            ZUL_PushTextColor(0x00FF00, 0x0000FF);
            ZUL_Printf("C");
        });
        Snapshot snap = BackBuffer(0);
        Cell a = CellAt(0, 0, 0), b = CellAt(0, 1, 0), c = CellAt(0, 2, 0);
        EXPECT_TRUE(Shows(snap, a, kRed));
        EXPECT_TRUE(OnlyIn(snap, a, kRed));
        EXPECT_TRUE(Shows(snap, b, kWhite));
        // White does not pass for red, although its red channel is full: Tinted rejects a pixel
        // whose green or blue channel strays more than 8 from the range between background and
        // colour.
        EXPECT_FALSE(Shows(snap, b, kRed));
        // Background colour fills the cell behind the glyph.
        EXPECT_TRUE(Shows(snap, c, kGreen, kBlue));
        EXPECT_TRUE(OnlyIn(snap, c, kGreen, kBlue));
        // OnlyIn accepts blends as well as the plain background, so this exact count is what
        // proves that unmixed blue is there.
        EXPECT_GT(CountColor(snap, c.x, c.y, c.w, c.h, kBlue), 0);

        // Nine pushes and nine pops end with the first push's colours.
        gui::OnWorker([] {
            ZUL_ClearTextWindow();
            // Undoes the green on blue pushed for C, so that the nine pushes and nine pops below
            // are counted from the starting depth.
            ZUL_PopTextColor();
            for (int i = 0; i < 9; i++)
                ZUL_PushTextColor(i == 0 ? 0xFF0000 : 0x00FF00 + i, 0x000000);
            // An unlimited stack would be back at white after nine pops. With eight entries the
            // ninth push drops the oldest saved pair, the white, so the pops can go back no
            // further than red.
            for (int i = 0; i < 9; i++)
                ZUL_PopTextColor();
            ZUL_Printf("D");
        });
        EXPECT_EQ(Slot(0).textColor, 0xFF0000);
        EXPECT_EQ(Slot(0).backColor, 0);
        snap = BackBuffer(0);
        EXPECT_TRUE(Shows(snap, CellAt(0, 0, 0), kRed));
        EXPECT_FALSE(Shows(snap, CellAt(0, 0, 0), kWhite));
    });
}

TEST(Printing, ClearEmptiesTheBufferAndHomesTheCursor)
{
    gui::RunFramework(nullptr, nullptr, [] {
        OpenOnWorker(0, 0, 0, 400, 300);
        gui::OnWorker([] {
            ZUL_PushTextColor(0x00FF00, 0xFF0000);  // the clear is black whatever backColor is
            ZUL_Printf("line\nline\nmore");
        });
        // Makes sure there is something to clear, as otherwise the black buffer checked below
        // would prove nothing.
        EXPECT_FALSE(BufferBlack(BackBuffer(0)));
        gui::OnWorker([] { ZUL_ClearTextWindow(); });
        EXPECT_EQ(Slot(0).cursorX, 0);
        EXPECT_EQ(Slot(0).cursorY, 0);
        EXPECT_TRUE(BufferBlack(BackBuffer(0)));
    });
}

TEST(Printing, NoOpenWindowMeansNoMessageDispatching)
{
    gui::RunFramework(nullptr, nullptr, [] {
        const UINT probe = WM_APP + 77;
        // Whether a thread message posted just before the call is still
        // waiting afterwards tells whether the call dispatched messages.
        auto probeLeftWaiting = [&] {
            bool waiting = false;
            gui::OnWorker([&] {
                // The message is posted to the worker's own queue and has no window. A message
                // loop inside ZUL_Printf would take it out, and dispatching it has no effect.
                PostThreadMessageW(GetCurrentThreadId(), probe, 0, 0);
                ZUL_Printf("x");
                MSG msg;
                // The window value -1 restricts the search to messages posted to the thread
                // itself. PM_REMOVE takes the probe out, so that it cannot be mistaken for that of
                // the next call.
                waiting = PeekMessageW(&msg, reinterpret_cast<HWND>(-1), probe, probe, PM_REMOVE) != 0;
            });
            return waiting;
        };
        EXPECT_TRUE(probeLeftWaiting());
        OpenOnWorker(0, 0, 0, 200, 100);
        EXPECT_FALSE(probeLeftWaiting());
        // One cell, not two: the x printed before the window was opened left no trace.
        EXPECT_EQ(Slot(0).cursorX, Slot(0).cellWidth);
    });
}

TEST(Printing, OutputOf4096BytesOrMoreIsCut)
{
    gui::RunFramework(nullptr, nullptr, [] {
        OpenOnWorker(0, 0, 0, 600, 400);
        const std::string path = "text_cut_test.log";
        remove(path.c_str());
        gui::OnWorker([&] {
            TextSlot &s = ZUL_TextSlots[0];
            // The stream is put into the slot directly, with state 1 for a running log, so the
            // file has a known name. The text holds no line feeds, so text mode adds no bytes to
            // the count.
            s.logFile = fopen(path.c_str(), "wt");
            s.logState = 1;
            std::string big(6000, 'y');
            ZUL_Printf("%s%s", big.c_str(), "tail");
            ZUL_CloseLogs();
        });
        EXPECT_EQ(Slot(0).logState, 0);
        EXPECT_EQ(Slot(0).logFile, nullptr);
        FILE *f = fopen(path.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        fseek(f, 0, SEEK_END);
        // Of the 6004 bytes formatted, 4095 remain, one less than 4096, and the tail is lost.
        EXPECT_EQ(ftell(f), 4095);
        fclose(f);
        // The drawn text stops after 4095 characters too.
        const TextSlot &s = Slot(0);
        const int perLine = s.width / s.cellWidth;
        // With a cell width of 8 a line holds 75 characters. 54 full lines take 4050 of the 4095,
        // so the cursor stands after 45 cells, at x = 360.
        EXPECT_EQ(s.cursorX, (4095 % perLine) * s.cellWidth);
        remove(path.c_str());
    });
}

TEST(TextWindow, ResizeEmptiesTheWindow)
{
    gui::RunFramework(nullptr, nullptr, [] {
        OpenOnWorker(0, 0, 0, 400, 300);
        gui::OnWorker([] {
            ZUL_PushTextColor(0xFF0000, 0);
            ZUL_Printf("before\nresize");
        });
        HWND hwnd = Slot(0).hwnd;
        RECT frame = {0, 0, 500, 200};
        // Turns the wanted client area of 500 x 200 into the outer size that SetWindowPos takes.
        // Left and top become negative, which is why the size is passed as differences.
        AdjustWindowRect(&frame, WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, FALSE);
        SetWindowPos(hwnd, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                     SWP_NOMOVE | SWP_NOZORDER);
        EXPECT_TRUE(gui::WaitFor([] { return Slot(0).width == 500 && Slot(0).height == 200; }));
        EXPECT_EQ(Slot(0).cursorX, 0);
        EXPECT_EQ(Slot(0).cursorY, 0);
        Snapshot snap = BackBuffer(0);
        EXPECT_EQ(snap.width, 500);
        EXPECT_EQ(snap.height, 200);
        EXPECT_TRUE(BufferBlack(snap));
        // Printing goes on at the top left in the colours set before.
        PrintOnWorker("Z");
        snap = BackBuffer(0);
        EXPECT_TRUE(Shows(snap, CellAt(0, 0, 0), kRed));
    });
}

TEST(TextWindow, PaintingCopiesTheBackBuffer)
{
    gui::RunFramework(nullptr, nullptr, [] {
        OpenOnWorker(0, 100, 100, 300, 200);
        gui::OnWorker([] {
            ZUL_PushTextColor(0x00FF00, 0x0000FF);
            ZUL_Printf("paint me");
            // Has a pending WM_PAINT handled at once, so the window is up to date before its
            // pixels are read.
            UpdateWindow(ZUL_TextSlots[0].hwnd);
        });
        HWND hwnd = Slot(0).hwnd;
        Snapshot shown;
        gui::OnWorker([&] {
            HDC dc = GetDC(hwnd);
            shown = CopyFromDc(dc, 300, 200);
            ReleaseDC(hwnd, dc);
        });
        Snapshot buffer = BackBuffer(0);
        // The loop below indexes both vectors by the size of one, so unequal sizes must end the
        // test here.
        ASSERT_EQ(shown.pixels.size(), buffer.pixels.size());
        int differ = 0;
        // The pixels are compared one by one under a mask because the top byte of a 32-bit pixel
        // carries no colour and may differ between window and memory DC.
        for (size_t i = 0; i < buffer.pixels.size(); i++)
            if ((shown.pixels[i] & 0xFFFFFF) != (buffer.pixels[i] & 0xFFFFFF))
                differ++;
        EXPECT_EQ(differ, 0);
        // Keeps two equally black pictures from passing: the blue background must really have
        // reached the window.
        EXPECT_TRUE(Shows(shown, CellAt(0, 0, 0), kBlue));
    });
}

// When the system refuses the window the slot must stay free instead of
// holding a screen DC and a null window.
TEST(TextWindow, RefusedWindowLeavesTheSlotFree)
{
    gui::RunFramework(nullptr, nullptr, [] {
        int result = -1;
        gui::OnWorker([&] {
            // A class can be unregistered only while no window of it exists, so this comes before
            // anything is opened. Creating the window then fails for want of its class.
            UnregisterClassW(ZUL_CLASS_TEXT, App.instance);
            result = ZUL_OpenTextWindow(4, 0, 0, 200, 100);
            // The class is registered again under the same name in the same worker call, since the
            // open at the end of the test needs it.
            WNDCLASSW wc = {};
            wc.style = CS_OWNDC;
            wc.lpfnWndProc = TextWindowProc;
            wc.hInstance = App.instance;
            wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
            wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
            wc.lpszClassName = ZUL_CLASS_TEXT;
            RegisterClassW(&wc);
        });
        EXPECT_EQ(result, 2);
        EXPECT_EQ(Slot(4).used, 0);
        EXPECT_EQ(Slot(4).hdcMem, nullptr);
        PrintOnWorker("nowhere");
        EXPECT_EQ(Slot(4).cursorX, 0);
        // The slot opens normally afterwards.
        OpenOnWorker(4, 0, 0, 200, 100, &result);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(Slot(4).used, 1);
    });
}

// Destroying a window closes its log at once, paused or not, so nothing
// written is left unflushed and a later window of the same number starts
// afresh.
TEST(TextWindow, LogsOfDestroyedWindowsAreClosed)
{
    gui::RunFramework(nullptr, nullptr, [] {
        const char *first = "text_destroyed_log_0.log";
        const char *second = "text_destroyed_log_1.log";
        remove(first);
        remove(second);
        OpenOnWorker(0, 0, 0, 200, 100);
        OpenOnWorker(1, 300, 0, 200, 100);
        gui::OnWorker([&] {
            ZUL_TextSlots[0].logFile = fopen(first, "wt");
            ZUL_TextSlots[0].logState = 1;
            ZUL_TextSlots[1].logFile = fopen(second, "wt");
            // State 2 is a paused log, the state that Stop Log sets, so the two slots cover both
            // cases.
            ZUL_TextSlots[1].logState = 2;
            // Window 1 was opened last and is current, so window 0 has to be selected for the text
            // to reach the first log.
            ZUL_SelectTextWindow(0);
            ZUL_Printf("abc");
            ZUL_DestroyTextWindow(0);
            ZUL_DestroyTextWindow(1);
        });
        EXPECT_EQ(Slot(0).logFile, nullptr);
        EXPECT_EQ(Slot(0).logState, 0);
        // Three bytes for "abc", read through a separate stream: they are on disk only if the
        // destroy flushed or closed the log's own stream.
        EXPECT_EQ(FileSize(first), 3);
        EXPECT_EQ(Slot(1).logFile, nullptr);
        EXPECT_EQ(Slot(1).logState, 0);
        EXPECT_EQ(remove(second), 0);           // closed, so it can be removed
        EXPECT_EQ(remove(first), 0);
        OpenOnWorker(0, 0, 0, 200, 100);
        EXPECT_EQ(Slot(0).logState, 0);
        EXPECT_EQ(Slot(0).logFile, nullptr);
    });
}

}  // namespace
