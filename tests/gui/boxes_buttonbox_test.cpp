// The button box under the real framework: grid, refusals, press counting by
// clicks and digit keys, keys for the control window, renaming, relayout,
// menus and destroying.
#include <gtest/gtest.h>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include "boxes_support.h"
#include "app/app.h"

using boxtest::ChildRect;

namespace {

// Returns the box that exists after the call, not the outcome of the call. A refused grid gives
// null if no box was open, but a second open gives the box already there.
HWND OpenBox(int x, int y, int columns, int rows)
{
    gui::OnWorker([&] { ZUL_OpenButtonBox(x, y, columns, rows); });
    return ButtonBoxWindow();
}

// Reading a counter also clears it, so each call uses up the presses it reports. Code that has to
// wait for a press polls ButtonBox.pressCounters instead.
int Pressed(int button)
{
    int v = 0;
    gui::OnWorker([&] { v = ZUL_ButtonPressed(button); });
    return v;
}

// Reads the shared array without a range check; i must be a button of the current grid.
HWND Button(int i)
{
    return ButtonBox.buttons[i];
}

// Buttons are numbered row by row, with a gap of 4 before each one. With 2 columns of 98 x 26,
// button 3 is in column 1, row 1, at left 1 * 102 + 4 = 106 and top 1 * 30 + 4 = 34.
void ExpectGrid(HWND box, int columns, int rows, int bw, int bh)
{
    EXPECT_EQ(boxtest::ChildrenOfClass(box, L"Button").size(), static_cast<size_t>(columns * rows));
    for (int i = 0; i < columns * rows; i++) {
        RECT r = ChildRect(Button(i));
        EXPECT_EQ(r.left, (i % columns) * (bw + 4) + 4) << i;
        EXPECT_EQ(r.top, (i / columns) * (bh + 4) + 4) << i;
        EXPECT_EQ(r.right - r.left, bw) << i;
        EXPECT_EQ(r.bottom - r.top, bh) << i;
    }
}

// Sizes the box to a client size, as a drag of its frame would end.
void SizeClientTo(HWND box, int width, int height)
{
    // AdjustWindowRect moves the left and top edges as well, so the outer size is taken from the
    // differences. The position passed below is ignored because of SWP_NOMOVE.
    RECT r = {0, 0, width, height};
    AdjustWindowRect(&r, GetWindowLongW(box, GWL_STYLE), FALSE);
    SetWindowPos(box, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

TEST(ButtonBox, TwoByTenLayout)
{
    gui::RunFramework(nullptr, nullptr, [] {
        HWND box = OpenBox(30, 40, 2, 10);
        ASSERT_NE(box, nullptr);
        wchar_t cls[32];
        GetClassNameW(box, cls, 32);
        EXPECT_STREQ(cls, L"zul_bb");
        EXPECT_EQ(gui::WindowText(box), L"ButtonBox");
        EXPECT_EQ(GetWindow(box, GW_OWNER), gui::ControlWindow());
        EXPECT_EQ(gui::WindowRect(box).left, 30);
        EXPECT_EQ(gui::WindowRect(box).top, 40);
        // Two buttons of 98 and three gaps of 4 make 208; ten of 26 and eleven gaps make 304.
        EXPECT_EQ(gui::ClientSize(box).cx, 208);
        EXPECT_EQ(gui::ClientSize(box).cy, 304);
        ExpectGrid(box, 2, 10, 98, 26);
        // Buttons 0 and 1 form the first row; 19 is bottom right.
        EXPECT_EQ(ChildRect(Button(1)).top, ChildRect(Button(0)).top);
        // Button 19 is in column 1, row 9: 106 + 98 = 204 and 274 + 26 = 300, which leaves the
        // margin of 4 on both sides.
        EXPECT_EQ(ChildRect(Button(19)).right, 204);
        EXPECT_EQ(ChildRect(Button(19)).bottom, 300);
        for (int i = 0; i < 20; i++) {
            EXPECT_EQ(gui::WindowText(Button(i)), std::to_wstring(i));
            // The control ID carries the button number, counted from 3000.
            EXPECT_EQ(GetDlgCtrlID(Button(i)), 3000 + i);
            // Without this style a title with a line feed would not be shown on several lines.
            EXPECT_TRUE(GetWindowLongW(Button(i), GWL_STYLE) & BS_MULTILINE);
        }
    });
}

TEST(ButtonBox, RefusesEmptyAndOversizedGrids)
{
    gui::RunFramework(nullptr, nullptr, [] {
        // The limit is on the product: 16 x 17 is 272 and 257 x 1 is 257, both above 256. The 16 x
        // 16 grid below meets it exactly and is accepted.
        const int refused[][2] = {{16, 17}, {0, 5}, {-1, 3}, {5, 0}, {257, 1}};
        for (const auto &g : refused) {
            EXPECT_EQ(OpenBox(0, 0, g[0], g[1]), nullptr) << g[0] << " x " << g[1];
            EXPECT_EQ(gui::FindTop(L"zul_bb", nullptr), nullptr);
        }
        HWND box = OpenBox(0, 0, 16, 16);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(boxtest::ChildrenOfClass(box, L"Button").size(), 256u);
        EXPECT_EQ(gui::WindowText(Button(255)), L"255");
        // A second open while one is open changes nothing.
        EXPECT_EQ(OpenBox(100, 100, 2, 2), box);
        EXPECT_EQ(boxtest::ChildrenOfClass(box, L"Button").size(), 256u);
    });
}

TEST(ButtonBox, ClicksAreCountedUntilRead)
{
    gui::RunFramework(nullptr, nullptr, [] {
        HWND box = OpenBox(0, 0, 2, 10);
        ASSERT_NE(box, nullptr);
        // SendMessageW returns after the click has been handled, so the counters can be read
        // without waiting.
        SendMessageW(Button(3), BM_CLICK, 0, 0);
        SendMessageW(Button(3), BM_CLICK, 0, 0);
        SendMessageW(Button(19), BM_CLICK, 0, 0);
        EXPECT_EQ(Pressed(3), 2);
        EXPECT_EQ(Pressed(3), 0);
        EXPECT_EQ(Pressed(19), 1);
        EXPECT_EQ(Pressed(0), 0);
        // Numbers just outside the grid of 20 read as not pressed.
        EXPECT_EQ(Pressed(20), 0);
        EXPECT_EQ(Pressed(-1), 0);
        // A click gives the keyboard focus back to the box.
        EXPECT_EQ(boxtest::WorkerFocus(), box);
        // A real click too.
        boxtest::RealClicks(Button(4), 20, 10, 1);
        // Real input arrives later, so this waits on the counter itself; polling with Pressed
        // would clear it.
        EXPECT_TRUE(gui::WaitFor([] { return ButtonBox.pressCounters[4] == 1; }));
        EXPECT_EQ(Pressed(4), 1);
        EXPECT_EQ(boxtest::WorkerFocus(), box);
    });
}

TEST(ButtonBox, DigitKeysPressButtonsZeroToNine)
{
    gui::RunFramework(nullptr, nullptr, [] {
        HWND box = OpenBox(0, 0, 2, 10);
        ASSERT_NE(box, nullptr);
        gui::RealKey(box, '5');
        ASSERT_TRUE(gui::WaitFor([] { return ButtonBox.pressCounters[5] != 0; }));
        EXPECT_EQ(Pressed(5), 1);
        // The digit row and the numeric keypad press the same button. Pressed(5) has cleared the
        // counter, so the wait below can only end on this second key.
        gui::RealKey(box, VK_NUMPAD5);
        ASSERT_TRUE(gui::WaitFor([] { return ButtonBox.pressCounters[5] != 0; }));
        EXPECT_EQ(Pressed(5), 1);
        gui::RealKey(box, '0');
        gui::RealKey(box, VK_NUMPAD9);
        gui::RealKey(box, 'A');
        // Keys are handled in the order typed, so a press on 9 means that 0 has been handled. 'A'
        // comes after both and needs the wait that follows.
        ASSERT_TRUE(gui::WaitFor([] { return ButtonBox.pressCounters[9] != 0; }));
        ASSERT_TRUE(gui::WaitRealInputHandled(box));   // 'A' too
        EXPECT_EQ(Pressed(0), 1);
        EXPECT_EQ(Pressed(9), 1);
        // The reads above have cleared 0 and 9, so a count found here would come from the letter.
        for (int i = 0; i < 20; i++) EXPECT_EQ(Pressed(i), 0) << i;
        // Keys after a click on a button still reach the box.
        SendMessageW(Button(12), BM_CLICK, 0, 0);
        gui::RealKey(box, '7');
        ASSERT_TRUE(gui::WaitFor([] { return ButtonBox.pressCounters[7] != 0; }));
        EXPECT_EQ(Pressed(12), 1);
        EXPECT_EQ(Pressed(7), 1);
    });
}

// Atomic because the framework runs CountingMain while the driver polls the count.
std::atomic<int> mainRuns{0};
void CountingMain()
{
    mainRuns++;
}

TEST(ButtonBox, StartAndStopKeysGoToTheControlWindow)
{
    // The counter outlives a run, so it starts again at zero for a test repeated in the same
    // process.
    mainRuns = 0;
    gui::RunFramework(nullptr, CountingMain, [] {
        HWND box = OpenBox(0, 0, 2, 10);
        ASSERT_NE(box, nullptr);
        gui::PostKey(box, 'S');
        EXPECT_TRUE(gui::WaitFor([] { return mainRuns.load() == 1; }));
        // Cleared so that the 1 awaited below can only come from the 'C' key.
        StopRequest.store(0);
        gui::PostKey(box, 'C');
        EXPECT_TRUE(gui::WaitFor([] { return StopRequest.load() == 1; }));
        // Stopping the main function must not start the exit sequence.
        EXPECT_EQ(QuitState.load(), 0);
        // Letters that are not the control window's keys do nothing.
        gui::PostKey(box, 'Q');
        // A click posted behind it is handled after it.
        PostMessageW(Button(3), BM_CLICK, 0, 0);
        ASSERT_TRUE(gui::WaitFor([] { return ButtonBox.pressCounters[3] != 0; }));
        EXPECT_EQ(ButtonBoxWindow(), box);
        EXPECT_EQ(QuitState.load(), 0);
    });
}

TEST(ButtonBox, XKeyRunsTheExitSequence)
{
    gui::RunFramework(nullptr, nullptr, [] {
        HWND box = OpenBox(0, 0, 2, 10);
        ASSERT_NE(box, nullptr);
        gui::PostKey(box, 'X');
        // QuitState shows that the exit has begun; the control window going away shows that it was
        // carried through.
        EXPECT_TRUE(gui::WaitFor([] { return QuitState.load() != 0; }));
        EXPECT_TRUE(gui::WaitFor([] { return !IsWindow(gui::ControlWindow()); }));
    });
}

TEST(ButtonBox, EscapeKeyRunsTheExitSequence)
{
    gui::RunFramework(nullptr, nullptr, [] {
        HWND box = OpenBox(0, 0, 2, 10);
        ASSERT_NE(box, nullptr);
        // Sent as real keyboard input, where the test for X posts its key message straight to the
        // box.
        gui::RealKey(box, VK_ESCAPE);
        EXPECT_TRUE(gui::WaitFor([] { return QuitState.load() != 0; }));
        EXPECT_TRUE(gui::WaitFor([] { return !IsWindow(gui::ControlWindow()); }));
    });
}

TEST(ButtonBox, CtrlQClosesTheBox)
{
    gui::RunFramework(nullptr, nullptr, [] {
        HWND box = OpenBox(0, 0, 2, 10);
        ASSERT_NE(box, nullptr);
        gui::RealKey(box, 'Q', VK_CONTROL);
        EXPECT_TRUE(gui::WaitFor([&] { return !IsWindow(box); }));
        EXPECT_EQ(ButtonBoxWindow(), nullptr);
        // With Ctrl, Q closes only this box and the program goes on. Reading a counter with no box
        // open gives 0.
        EXPECT_EQ(QuitState.load(), 0);
        EXPECT_EQ(Pressed(0), 0);
    });
}

TEST(ButtonBox, TitlesMayHoldLineFeeds)
{
    gui::RunFramework(nullptr, nullptr, [] {
        HWND box = OpenBox(0, 0, 2, 10);
        ASSERT_NE(box, nullptr);
        gui::OnWorker([] {
            ZUL_SetButtonBoxTitle(0, "pitch\n+0.1");
            // 20 is one past the last button. Both numbers outside the grid are ignored, so button
            // 19 keeps its label below.
            ZUL_SetButtonBoxTitle(20, "none");
            ZUL_SetButtonBoxTitle(-1, "none");
        });
        EXPECT_EQ(gui::WindowText(Button(0)), L"pitch\n+0.1");
        EXPECT_EQ(gui::WindowText(Button(19)), L"19");
    });
}

TEST(ButtonBox, DoubleClickOnTheRightMarginRenamesTheLastColumn)
{
    gui::RunFramework(nullptr, nullptr, [] {
        HWND box = OpenBox(0, 0, 2, 10);
        ASSERT_NE(box, nullptr);
        // Leaves one press unread, to show later that renaming does not clear the counter.
        SendMessageW(Button(9), BM_CLICK, 0, 0);
        // Right margin (x 204..207) of row 4.
        PostMessageW(box, WM_LBUTTONDBLCLK, 0, MAKELPARAM(206, 4 * 30 + 10));
        int prompt = 0;
        ASSERT_TRUE(gui::AnswerPrompt(L"cap", &prompt));
        // The prompt gives the button number and its current label in quotes, 8 characters here.
        EXPECT_EQ(prompt, static_cast<int>(strlen("9 '9' ->")));
        EXPECT_TRUE(ZUL_TextSlots[0].used);
        EXPECT_TRUE(gui::WaitFor([] { return gui::WindowText(Button(9)) == L"cap"; }));
        EXPECT_EQ(Pressed(9), 1);   // the press counter is untouched
        // Bottom margin below column 0: the last row's first button.
        PostMessageW(box, WM_LBUTTONDBLCLK, 0, MAKELPARAM(50, 302));
        ASSERT_TRUE(gui::AnswerPrompt(L"break"));
        EXPECT_TRUE(gui::WaitFor([] { return gui::WindowText(Button(18)) == L"break"; }));
        // The gap between buttons 2 and 3 belongs to button 3; an empty
        // answer keeps the label.
        PostMessageW(box, WM_LBUTTONDBLCLK, 0, MAKELPARAM(103, 40));
        ASSERT_TRUE(gui::AnswerPrompt(L""));
        // A label that stays the same gives nothing to wait for, so the worker's queue is emptied
        // before the check.
        ASSERT_TRUE(gui::WorkerQueueDrained());
        EXPECT_EQ(gui::WindowText(Button(3)), L"3");
        PostMessageW(box, WM_LBUTTONDBLCLK, 0, MAKELPARAM(103, 40));
        ASSERT_TRUE(gui::AnswerPrompt(L"AA"));
        EXPECT_TRUE(gui::WaitFor([] { return gui::WindowText(Button(3)) == L"AA"; }));
        EXPECT_EQ(gui::WindowText(Button(2)), L"2");
    });
}

// A label of 200 double-byte characters (400 bytes in code page 932) is
// shown whole in the rename prompt.  Runs in the code-page 932 lane.
TEST(ButtonBoxCp932, RenamePromptShowsTheWholeDoubleByteLabel)
{
    if (GetACP() != 932)
        GTEST_SKIP() << "needs the Japanese ANSI code page";
    gui::RunFramework(nullptr, nullptr, [] {
        ASSERT_NE(OpenBox(0, 0, 2, 10), nullptr);
        std::string label;
        for (int i = 0; i < 200; i++)
            label += "\x82\xA0";   // U+3042
        const char *path = "buttonbox_cp932_rename.log";
        remove(path);
        gui::OnWorker([&] {
            ZUL_SetButtonBoxTitle(0, label.c_str());
            // The test opens the text window itself and attaches a log to slot 0, so that the
            // prompt text can be read back as bytes.
            ZUL_OpenTextWindow(0, 0, 0, 400, 300);
            ZUL_TextSlots[0].logFile = fopen(path, "wb");
            ZUL_TextSlots[0].logState = 1;
        });
        // Posts the menu's command directly, with no mouse position; the log below is expected to
        // name button 0.
        PostMessageW(ButtonBox.window, WM_COMMAND, CMD_BUTTON_BOX_RENAME, 0);
        ASSERT_TRUE(gui::AnswerPrompt(L""));
        // Closing the log writes out what is still buffered; the file is read only after that.
        gui::OnWorker([] { ZUL_CloseLogs(); });
        std::string logged;
        if (FILE *f = fopen(path, "rb")) {
            char chunk[1024];
            size_t n;
            while ((n = fread(chunk, 1, sizeof chunk, f)) > 0)
                logged.append(chunk, n);
            fclose(f);
        }
        remove(path);
        // The closing quote and arrow are part of the search, so a label cut short, even by one
        // byte, is not found.
        EXPECT_NE(logged.find("0 '" + label + "' ->"), std::string::npos) << logged.size() << " bytes logged";
    });
}

// Boxes still open when a run ends die with its worker thread; the next run
// in the same process starts with neither box and the default sizes, and
// opens live boxes that answer the mouse.
TEST(ButtonBox, BoxesLeftOpenByARunAreGoneInTheNextRun)
{
    gui::RunFramework(nullptr, nullptr, [] {
        ASSERT_NE(OpenBox(0, 0, 2, 10), nullptr);
        gui::OnWorker([] {
            // Gives buttons of 148 x 36. If that size were carried into the next run, the check
            // for 98 x 26 there would fail.
            ZUL_ResizeButtonBox(308, 404);
            ZUL_OpenInputBox(300, 0, 3);
        });
        ASSERT_NE(InputBoxWindow(), nullptr);
    });
    gui::RunFramework(nullptr, nullptr, [] {
        EXPECT_EQ(ButtonBoxWindow(), nullptr);
        EXPECT_EQ(InputBoxWindow(), nullptr);
        HWND box = OpenBox(0, 0, 2, 10);
        ASSERT_TRUE(IsWindow(box));
        ExpectGrid(box, 2, 10, 98, 26);
        gui::OnWorker([] { ZUL_OpenInputBox(300, 0, 3); });
        EXPECT_TRUE(IsWindow(InputBoxWindow()));
        EXPECT_EQ(InputBox.itemCount, 3);
        // Point (50, 10) lies in column 0, row 0, so the answer renames button 0 of the new box.
        PostMessageW(box, WM_LBUTTONDBLCLK, 0, MAKELPARAM(50, 10));
        ASSERT_TRUE(gui::AnswerPrompt(L"cap"));
        EXPECT_TRUE(gui::WaitFor([] { return gui::WindowText(Button(0)) == L"cap"; }));
    });
}

TEST(ButtonBox, PopupMenusAreBuiltWithTheirCommands)
{
    gui::RunFramework(nullptr, nullptr, [] {
        std::vector<gui::MenuEntry> frame, client;
        gui::OnWorker([&] {
            // The entries are read into vectors before each menu is destroyed, so they can be
            // checked outside the worker call.
            HMENU m = BuildButtonBoxFrameMenu();
            frame = gui::ReadMenuItems(m);
            DestroyMenu(m);
            m = BuildButtonBoxClientMenu();
            client = gui::ReadMenuItems(m);
            DestroyMenu(m);
        });
        ASSERT_EQ(frame.size(), 1u);
        EXPECT_EQ(frame[0].text, L"&Destroy\tCtrl+Q");
        EXPECT_EQ(frame[0].id, 1050u);
        // The entry must be selectable: neither greyed nor ticked.
        EXPECT_EQ(frame[0].state & (MFS_GRAYED | MFS_CHECKED), 0u);
        ASSERT_EQ(client.size(), 1u);
        EXPECT_EQ(client[0].text, L"Rename");
        EXPECT_EQ(client[0].id, 1057u);
    });
}

TEST(ButtonBox, RightClickRenameAndFrameDestroyThroughTheMenus)
{
    gui::RunFramework(nullptr, nullptr, [] {
        HWND box = OpenBox(100, 100, 2, 10);
        ASSERT_NE(box, nullptr);
        // Left margin of row 6.
        PostMessageW(box, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(1, 6 * 30 + 10));
        ASSERT_TRUE(gui::ChooseFirstMenuItem(box));
        ASSERT_TRUE(gui::AnswerPrompt(L"view-"));
        EXPECT_TRUE(gui::WaitFor([] { return gui::WindowText(Button(12)) == L"view-"; }));

        RECT w = gui::WindowRect(box);
        RECT c = gui::ClientRect(box);
        // A non-client mouse message carries screen coordinates. The point is centred across the
        // window and halfway between its top edge and the top of its client area, which puts it on
        // the caption.
        PostMessageW(box, WM_NCRBUTTONDOWN, HTCAPTION, MAKELPARAM((w.left + w.right) / 2, (w.top + c.top) / 2));
        ASSERT_TRUE(gui::ChooseFirstMenuItem(box));
        EXPECT_TRUE(gui::WaitFor([&] { return !IsWindow(box); }));
        EXPECT_EQ(ButtonBoxWindow(), nullptr);
    });
}

TEST(ButtonBox, RelayoutFollowsTheClientSize)
{
    gui::RunFramework(nullptr, nullptr, [] {
        HWND box = OpenBox(0, 0, 2, 10);
        ASSERT_NE(box, nullptr);
        SizeClientTo(box, 308, 404);
        ASSERT_EQ(gui::ClientSize(box).cx, 308);
        // The gaps stay at 4 and the buttons take the rest: (308 - 12) / 2 = 148 and (404 - 44) /
        // 10 = 36.
        ExpectGrid(box, 2, 10, 148, 36);
        // The button size carries into the next box.
        gui::OnWorker([] { DestroyButtonBox(); });
        box = OpenBox(0, 0, 2, 10);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(gui::ClientSize(box).cx, 308);
        EXPECT_EQ(gui::ClientSize(box).cy, 404);
        ExpectGrid(box, 2, 10, 148, 36);
    });
}

TEST(ButtonBox, NarrowBoxGivesZeroWidthButtonsAndWideningRestoresThem)
{
    gui::RunFramework(nullptr, nullptr, [] {
        // 64 columns: narrow enough a client area (below 5 x 64 + 4) is
        // within the platform's minimum window size.
        HWND box = OpenBox(0, 0, 64, 1);
        ASSERT_NE(box, nullptr);
        SizeClientTo(box, 200, 60);
        ASSERT_EQ(gui::ClientSize(box).cx, 200);
        // The 65 gaps alone need 260 of the 200 pixels, so the width is held at 0 instead of going
        // negative. The buttons still exist, 4 pixels apart. The height is 60 - 8 = 52.
        ExpectGrid(box, 64, 1, 0, 52);
        EXPECT_EQ(ButtonBox.buttonWidth, 0);
        // Clicks now land between buttons: on the box.
        SizeClientTo(box, 64 * 24 + 4, 60);
        ASSERT_EQ(gui::ClientSize(box).cx, 64 * 24 + 4);
        ExpectGrid(box, 64, 1, 20, 52);
        SendMessageW(Button(63), BM_CLICK, 0, 0);
        EXPECT_EQ(Pressed(63), 1);
    });
}

TEST(ButtonBox, ResizeSetsTheClientSizeOfAnOpenBox)
{
    gui::RunFramework(nullptr, nullptr, [] {
        gui::OnWorker([] { ZUL_ResizeButtonBox(500, 500); });   // no box: nothing
        EXPECT_EQ(ButtonBoxWindow(), nullptr);
        HWND box = OpenBox(0, 0, 2, 10);
        ASSERT_NE(box, nullptr);
        gui::OnWorker([] { ZUL_ResizeButtonBox(308, 404); });
        EXPECT_EQ(gui::ClientSize(box).cx, 308);
        EXPECT_EQ(gui::ClientSize(box).cy, 404);
        ExpectGrid(box, 2, 10, 148, 36);
        // The generated source passes the current client size: no change.
        gui::OnWorker([] { ZUL_ResizeButtonBox(308, 404); });
        ExpectGrid(box, 2, 10, 148, 36);
        // Absurd sizes are bounded by the platform's window limits.
        gui::OnWorker([] { ZUL_ResizeButtonBox(-100, 1 << 30); });
        EXPECT_GE(gui::ClientSize(box).cx, 0);
        EXPECT_LE(gui::ClientSize(box).cy, GetSystemMetrics(SM_CYMAXTRACK));
        // The button height follows from the client size the window really got, not from the one
        // asked for. The 44 is eleven gaps of 4, and the division drops the remainder.
        EXPECT_EQ(ButtonBox.buttonHeight, (gui::ClientSize(box).cy - 44) / 10);
    });
}

TEST(ButtonBox, FailedDestroyShowsTheErrorAndStillCloses)
{
    gui::RunFramework(nullptr, nullptr, [] {
        HWND box = OpenBox(0, 0, 2, 10);
        ASSERT_NE(box, nullptr);
        // Left unread, so that the 0 read after the close shows that the count went with the box.
        SendMessageW(Button(1), BM_CLICK, 0, 0);
        // Replaced on the worker, the thread that owns the box and destroys it.
        gui::OnWorker([] { BoxCalls.destroyWindow = boxtest::FailingDestroyWindow; });
        // Posted, not sent: the handler stays in the error dialog until it is dismissed, and a
        // sent message would block the driver that has to press OK.
        PostMessageW(box, WM_CLOSE, 0, 0);
        HWND dialog = gui::WaitDialog(L"ZULKAN error!");
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(gui::DialogText(dialog), L"DestroyWindow[BB] error");
        EXPECT_EQ(GetWindow(dialog, GW_OWNER), gui::ControlWindow());
        EXPECT_TRUE(boxtest::DialogHasIcon(dialog));
        gui::PressDialogButton(dialog, IDOK);
        ASSERT_TRUE(gui::WaitFor([&] { return !IsWindow(dialog); }));
        // The box is forgotten even though its window could not be destroyed.
        EXPECT_EQ(ButtonBoxWindow(), nullptr);
        EXPECT_EQ(Pressed(1), 0);
        // The real call is put back first, then the window left over is destroyed by its handle.
        // This must happen on the worker, since Windows lets only the creating thread destroy a
        // window.
        gui::OnWorker([&] {
            BoxCalls.destroyWindow = DestroyWindow;
            DestroyWindow(box);
        });
        EXPECT_NE(OpenBox(0, 0, 1, 1), nullptr);
    });
}

TEST(ButtonBox, OpenRequestReplacesOrRemovesTheBox)
{
    gui::RunFramework(nullptr, nullptr, [] {
        // Opened away from the corner, so that position 0, 0 below can't have been taken over from
        // the old box.
        HWND old = OpenBox(300, 300, 2, 10);
        ASSERT_NE(old, nullptr);
        gui::OnMain([] { PostOpenButtonBox(3, 2); });
        HWND box = ButtonBoxWindow();
        ASSERT_NE(box, nullptr);
        EXPECT_FALSE(IsWindow(old));
        EXPECT_EQ(gui::WindowRect(box).left, 0);
        EXPECT_EQ(gui::WindowRect(box).top, 0);
        EXPECT_EQ(boxtest::ChildrenOfClass(box, L"Button").size(), 6u);
        // An invalid grid typed by the user leaves no box at all.
        gui::OnMain([] { PostOpenButtonBox(20, 20); });
        EXPECT_EQ(ButtonBoxWindow(), nullptr);
        EXPECT_FALSE(IsWindow(box));
    });
}

}  // namespace
