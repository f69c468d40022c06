// Line input through the real framework under Wine: characters arrive as real
// WM_CHAR messages at the text window, keys as WM_KEYDOWN or real input.
#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include "harness.h"
#include "app/app.h"
#include "text_testutil.h"

using namespace textutil;

namespace {

const uint32_t kWhite = 0xFFFFFF;

bool WaitForMark(int index)
{
    return gui::WaitFor([=] { return LineInputMark.load() == index + 1; });
}

bool WaitForCursor(int index, int x, int y)
{
    return gui::WaitFor([=] { return Slot(index).cursorX == x && Slot(index).cursorY == y; });
}

// The status line exactly as shown, its padding included.
std::wstring ShownStatusLine()
{
    return gui::WindowText(GetDlgItem(gui::ControlWindow(), ID_STATUS_LINE));
}

std::wstring ColorDepthStatus()
{
    std::wstring shown = std::to_wstring(App.colorDepth) + L"-bit color";
    return std::wstring(18 - shown.size() / 2, L' ') + shown;
}

TEST(LineInput, AbcEnterReturnsTheLine)
{
    gui::RunFramework(nullptr, nullptr, [] {
        OpenOnWorker(0, 0, 0, 400, 300);
        PrintOnWorker(">");
        const int cw = Slot(0).cellWidth, ch = Slot(0).cellHeight;
        PendingInput in;
        in.Start();
        ASSERT_TRUE(WaitForMark(0));
        EXPECT_EQ(in.buffer[0], 0);     // emptied at once
        EXPECT_EQ(ShownStatusLine(), std::wstring(13, L' ') + L"Input text");
        gui::SendChars(Slot(0).hwnd, L"abc");
        ASSERT_TRUE(WaitForCursor(0, 4 * cw, 0));
        Snapshot typing = BackBuffer(0);
        for (int i = 1; i <= 3; i++)
            EXPECT_TRUE(Shows(typing, CellAt(0, i, 0), kWhite)) << i;
        gui::SendChars(Slot(0).hwnd, L"\r");
        ASSERT_TRUE(in.Finish());
        EXPECT_STREQ(in.buffer, "abc");
        EXPECT_EQ(LineInputMark.load(), 0);
        EXPECT_EQ(Slot(0).cursorX, 0);
        EXPECT_EQ(Slot(0).cursorY, ch);
        Snapshot after = BackBuffer(0);
        EXPECT_TRUE(Blank(after, CellAt(0, 4, 0)));   // caret cell blanked
        EXPECT_EQ(ShownStatusLine(), ColorDepthStatus());
        // Characters typed while no input waits are not queued.
        gui::SendChars(Slot(0).hwnd, L"zz");
        PrintOnWorker("");
        in.Start();
        ASSERT_TRUE(WaitForMark(0));
        gui::SendChars(Slot(0).hwnd, L"k\r");
        ASSERT_TRUE(in.Finish());
        EXPECT_STREQ(in.buffer, "k");
    });
}

TEST(LineInput, NoOpenWindowLeavesTheBufferAlone)
{
    gui::RunFramework(nullptr, nullptr, [] {
        char buffer[256];
        strcpy(buffer, "untouched");
        gui::OnWorker([&] { ZUL_Input(buffer); });
        EXPECT_STREQ(buffer, "untouched");
        EXPECT_EQ(LineInputMark.load(), 0);
    });
}

// The window is as wide as `cells` cells of the font in use, so that the
// 200 and 208 pixel examples of 8-pixel cells (25 and 26 cells) carry over.
int OpenCellsWide(int cells)
{
    OpenInCells(0, 0, 0, cells, 20);
    return Slot(0).cellWidth;
}

void LastCellWrapsAndBackspaceComesBack(int cells)
{
    gui::RunFramework(nullptr, nullptr, [=] {
        const int cw = OpenCellsWide(cells);
        const int ch = Slot(0).cellHeight;
        HWND hwnd = Slot(0).hwnd;
        PendingInput in;
        in.Start();
        ASSERT_TRUE(WaitForMark(0));
        gui::SendChars(hwnd, std::wstring(cells - 1, L'a'));
        ASSERT_TRUE(WaitForCursor(0, (cells - 1) * cw, 0));
        gui::SendChars(hwnd, L"Z");
        ASSERT_TRUE(WaitForCursor(0, 0, ch));
        EXPECT_TRUE(Shows(BackBuffer(0), CellAt(0, cells - 1, 0), kWhite));
        gui::SendChars(hwnd, L"\b");
        ASSERT_TRUE(WaitForCursor(0, (cells - 1) * cw, 0));
        EXPECT_TRUE(Blank(BackBuffer(0), CellAt(0, cells - 1, 0)));
        gui::SendChars(hwnd, L"b\r");
        ASSERT_TRUE(in.Finish());
        EXPECT_EQ(std::string(in.buffer), std::string(cells - 1, 'a') + "b");
        EXPECT_EQ(Slot(0).cursorY, 2 * ch);     // the wrap, then Enter
    });
}

// 200 pixels of 8-pixel cells.
TEST(LineInput, LastCellWrapsAndBackspaceComesBack25Cells)
{
    LastCellWrapsAndBackspaceComesBack(25);
}

// 208 pixels of 8-pixel cells.
TEST(LineInput, LastCellWrapsAndBackspaceComesBack26Cells)
{
    LastCellWrapsAndBackspaceComesBack(26);
}

// é becomes U+00E9, a two-cell character.
TEST(LineInput, FullWidthCharacterAtTheEdge)
{
    gui::RunFramework(nullptr, nullptr, [] {
        const int cw = OpenCellsWide(25);
        const int ch = Slot(0).cellHeight;
        HWND hwnd = Slot(0).hwnd;
        PendingInput in;
        in.Start();
        ASSERT_TRUE(WaitForMark(0));
        // At x = 23 cells it still fits (cells 23, 24) and the cursor wraps.
        gui::SendChars(hwnd, std::wstring(23, L'a'));
        ASSERT_TRUE(WaitForCursor(0, 23 * cw, 0));
        gui::SendChars(hwnd, L"\u00E9");
        ASSERT_TRUE(WaitForCursor(0, 0, ch));
        EXPECT_TRUE(Shows(BackBuffer(0), CellAt(0, 23, 0, 2), kWhite));
        gui::SendChars(hwnd, L"\b");
        ASSERT_TRUE(WaitForCursor(0, 23 * cw, 0));
        EXPECT_TRUE(Blank(BackBuffer(0), CellAt(0, 23, 0, 2)));
        // At x = 24 cells it moves to the next line whole.
        gui::SendChars(hwnd, L"a");
        ASSERT_TRUE(WaitForCursor(0, 24 * cw, 0));
        gui::SendChars(hwnd, L"\u00E9");
        ASSERT_TRUE(WaitForCursor(0, 2 * cw, ch));
        Snapshot snap = BackBuffer(0);
        EXPECT_TRUE(Shows(snap, CellAt(0, 0, 1, 2), kWhite));
        EXPECT_TRUE(Blank(snap, CellAt(0, 24, 0)));
        gui::SendChars(hwnd, L"\b");
        ASSERT_TRUE(WaitForCursor(0, 24 * cw, 0));
        EXPECT_TRUE(Blank(BackBuffer(0), CellAt(0, 0, 1, 2)));
        gui::SendChars(hwnd, L"\r");
        ASSERT_TRUE(in.Finish());
        EXPECT_EQ(std::string(in.buffer), std::string(24, 'a'));
    });
}

// A window of three lines: five lines of typed characters wrap and scroll
// the first three lines of the input out of view.  Backspace back onto the
// second line of the input draws it again on the top line, with the cursor
// behind what is left of it.
TEST(LineInput, BackspaceOntoLinesScrolledOutOfViewKeepsThemVisible)
{
    gui::RunFramework(nullptr, nullptr, [] {
        OpenInCells(0, 0, 0, 20, 3);
        const int cw = Slot(0).cellWidth, ch = Slot(0).cellHeight;
        // The last cell of a line takes a character and sends the cursor on.
        const int perLine = Slot(0).width / cw;
        HWND hwnd = Slot(0).hwnd;
        PendingInput in;
        in.Start();
        ASSERT_TRUE(WaitForMark(0));
        std::wstring typed;
        for (int i = 0; i < 5 * perLine; i++)
            typed += static_cast<wchar_t>(L'A' + i % 26);
        // The cursor with m characters typed, when line `top` of the input is
        // on the window's top line.  Keys go in batches shorter than a line,
        // so that the cursor reaches each batch's end only once.
        int top = 0;
        auto cursorWith = [&](int m) { return std::make_pair(m % perLine * cw, (m / perLine - top) * ch); };
        int m = 0;
        while (m < 5 * perLine) {
            const int next = std::min(m + perLine - 1, 5 * perLine);
            gui::SendChars(hwnd, typed.substr(m, next - m));
            m = next;
            top = std::max(top, m / perLine - 2);
            const auto at = cursorWith(m);
            ASSERT_TRUE(WaitForCursor(0, at.first, at.second)) << m << ": " << Slot(0).cursorX << ", " << Slot(0).cursorY;
        }
        const int kept = perLine + 6;
        while (m > kept) {
            const int next = std::max(m - (perLine - 1), kept);
            gui::SendChars(hwnd, std::wstring(m - next, L'\b'));
            m = next;
            top = std::min(top, m / perLine);
            const auto at = cursorWith(m);
            ASSERT_TRUE(WaitForCursor(0, at.first, at.second)) << m << ": " << Slot(0).cursorX << ", " << Slot(0).cursorY;
        }
        ASSERT_EQ(top, 1);
        Snapshot snap = BackBuffer(0);
        for (int column = 0; column < 6; column++)
            EXPECT_TRUE(Shows(snap, CellAt(0, column, 0), kWhite)) << column;
        EXPECT_TRUE(Blank(snap, CellAt(0, 7, 0, perLine - 7)));
        EXPECT_TRUE(Blank(snap, CellAt(0, 0, 1, perLine)));
        gui::SendChars(hwnd, L"\r");
        ASSERT_TRUE(in.Finish());
        std::string expected;
        for (int i = 0; i < kept; i++)
            expected += static_cast<char>(typed[i]);
        EXPECT_EQ(std::string(in.buffer), expected);
    });
}

TEST(LineInput, UpRetypesTheLastLine)
{
    gui::RunFramework(nullptr, nullptr, [] {
        OpenOnWorker(0, 0, 0, 400, 300);
        const int cw = Slot(0).cellWidth, ch = Slot(0).cellHeight;
        HWND hwnd = Slot(0).hwnd;
        PendingInput in;
        in.Start();
        ASSERT_TRUE(WaitForMark(0));
        gui::SendChars(hwnd, L"hello\r");
        ASSERT_TRUE(in.Finish());
        in.Start();
        ASSERT_TRUE(WaitForMark(0));
        gui::PostKey(hwnd, VK_UP);
        ASSERT_TRUE(WaitForCursor(0, 5 * cw, ch));  // drawn as if typed
        Snapshot snap = BackBuffer(0);
        for (int i = 0; i < 5; i++)
            EXPECT_TRUE(Shows(snap, CellAt(0, i, 1), kWhite)) << i;
        gui::SendChars(hwnd, L"!\r");
        ASSERT_TRUE(in.Finish());
        EXPECT_STREQ(in.buffer, "hello!");
    });
}

TEST(LineInput, CtrlVPastesTheFirstClipboardLineOnly)
{
    gui::RunFramework(nullptr, nullptr, [] {
        OpenOnWorker(0, 0, 0, 400, 300);
        const int cw = Slot(0).cellWidth;
        HWND hwnd = Slot(0).hwnd;
        ASSERT_TRUE(gui::SetClipboardUnicode(L"first\tline\r\nsecond line"));
        PendingInput in;
        in.Start();
        ASSERT_TRUE(WaitForMark(0));
        gui::SendChars(hwnd, L">");
        ASSERT_TRUE(WaitForCursor(0, cw, 0));
        gui::RealKey(hwnd, 'V', VK_CONTROL);
        ASSERT_TRUE(WaitForCursor(0, 11 * cw, 0));
        EXPECT_EQ(in.done.load(), 0);               // the line break does not end the input
        // Real input from here on: posted characters would overtake the
        // release of Ctrl, and characters typed with Ctrl held are commands.
        gui::RealText(hwnd, L"<\r");
        ASSERT_TRUE(in.Finish());
        // The Ctrl+V character itself (0x16) is not typed; the tab is a space.
        EXPECT_STREQ(in.buffer, ">first line<");
    });
}

TEST(LineInput, PasteWithoutUnicodeTextDoesNothing)
{
    gui::RunFramework(nullptr, nullptr, [] {
        OpenOnWorker(0, 0, 0, 400, 300);
        HWND hwnd = Slot(0).hwnd;
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        CloseClipboard();
        PendingInput in;
        in.Start();
        ASSERT_TRUE(WaitForMark(0));
        gui::RealKey(hwnd, 'V', VK_CONTROL);
        gui::RealText(hwnd, L"x\r");     // real input, so it comes after the Ctrl+V
        ASSERT_TRUE(in.Finish());
        EXPECT_STREQ(in.buffer, "x");
    });
}

TEST(LineInput, TabBecomesASpace)
{
    gui::RunFramework(nullptr, nullptr, [] {
        OpenOnWorker(0, 0, 0, 400, 300);
        PendingInput in;
        in.Start();
        ASSERT_TRUE(WaitForMark(0));
        gui::SendChars(Slot(0).hwnd, L"a\tb\r");
        ASSERT_TRUE(in.Finish());
        EXPECT_STREQ(in.buffer, "a b");
    });
}

TEST(LineInput, The256thCharacterIsIgnored)
{
    gui::RunFramework(nullptr, nullptr, [] {
        OpenOnWorker(0, 0, 0, 400, 300);
        const int cw = Slot(0).cellWidth, ch = Slot(0).cellHeight;
        const int perLine = 400 / cw;       // the last cell wraps, so all of them hold a character
        auto cursorAfter = [=](int typed) { return std::make_pair(typed % perLine * cw, typed / perLine * ch); };
        HWND hwnd = Slot(0).hwnd;
        PendingInput in;
        in.Start();
        ASSERT_TRUE(WaitForMark(0));
        // In batches the key queue can hold.
        for (int batch = 1; batch <= 3; batch++) {
            gui::SendChars(hwnd, std::wstring(85, static_cast<wchar_t>(L'a' + batch)));
            auto at = cursorAfter(85 * batch);
            ASSERT_TRUE(WaitForCursor(0, at.first, at.second)) << batch;
        }
        gui::SendChars(hwnd, L"xyz");
        gui::SendChars(hwnd, L"\b");            // Backspace frees one place again
        auto at = cursorAfter(254);
        ASSERT_TRUE(WaitForCursor(0, at.first, at.second));
        gui::SendChars(hwnd, L"LM\r");
        ASSERT_TRUE(in.Finish());
        std::string expected = std::string(85, 'b') + std::string(85, 'c') + std::string(84, 'd') + "L";
        EXPECT_EQ(std::string(in.buffer), expected);
        EXPECT_EQ(strlen(in.buffer), 255u);
    });
}

TEST(LineInput, DestroyingTheWaitingWindowReturnsAnEmptyLine)
{
    gui::RunFramework(nullptr, nullptr, [] {
        OpenOnWorker(0, 0, 0, 400, 300);
        OpenOnWorker(1, 420, 0, 300, 200);
        HWND hwnd = Slot(1).hwnd;
        PendingInput in;
        in.Start();
        ASSERT_TRUE(WaitForMark(1));
        gui::SendChars(hwnd, L"abc");
        ASSERT_TRUE(WaitForCursor(1, 3 * Slot(1).cellWidth, 0));
        PostMessageW(hwnd, WM_CLOSE, 0, 0);
        ASSERT_TRUE(in.Finish());
        EXPECT_STREQ(in.buffer, "");
        EXPECT_EQ(LineInputMark.load(), 0);
        EXPECT_EQ(ZUL_CurrentTextWindow, 0);
        EXPECT_EQ(ShownStatusLine(), ColorDepthStatus());
    });
}

// Destroying another window leaves the waiting input alone.
TEST(LineInput, DestroyingAnotherWindowKeepsWaiting)
{
    gui::RunFramework(nullptr, nullptr, [] {
        OpenOnWorker(1, 420, 0, 300, 200);
        OpenOnWorker(0, 0, 0, 400, 300);
        PendingInput in;
        in.Start();
        ASSERT_TRUE(WaitForMark(0));
        PostMessageW(Slot(1).hwnd, WM_CLOSE, 0, 0);
        ASSERT_TRUE(gui::WaitFor([] { return Slot(1).used == 0; }));
        EXPECT_EQ(LineInputMark.load(), 1);
        // Characters typed into any text window go to the waiting input.
        gui::SendChars(Slot(0).hwnd, L"ok\r");
        ASSERT_TRUE(in.Finish());
        EXPECT_STREQ(in.buffer, "ok");
    });
}

char exitBuffer[256];
std::atomic<int> exitInputDone;

TEST(LineInput, ExitWhileWaitingReturnsAnEmptyLine)
{
    exitInputDone = 0;
    strcpy(exitBuffer, "stale");
    gui::RunFramework(nullptr, nullptr, [] {
        OpenOnWorker(0, 0, 0, 400, 300);
        gui::OnWorkerAsync([] {
            ZUL_Input(exitBuffer);
            exitInputDone = 1;
        });
        ASSERT_TRUE(WaitForMark(0));
        gui::SendChars(Slot(0).hwnd, L"typed");
        ASSERT_TRUE(WaitForCursor(0, 5 * Slot(0).cellWidth, 0));
        PostMessageW(gui::ControlWindow(), WM_COMMAND, CMD_EXIT, 0);
        // Exit ends the framework's windows first, which takes seconds under load.
        EXPECT_TRUE(gui::WaitFor([] { return exitInputDone.load() == 1; }, 20000));
    });
    EXPECT_EQ(exitInputDone.load(), 1);
    EXPECT_STREQ(exitBuffer, "");
}

// The control window's prompts print and read on the main thread while the
// worker owns and paints the window.
TEST(LineInput, WorksOnTheMainThread)
{
    gui::RunFramework(nullptr, nullptr, [] {
        OpenOnWorker(0, 0, 0, 400, 300);
        const int cw = Slot(0).cellWidth, ch = Slot(0).cellHeight;
        HWND hwnd = Slot(0).hwnd;
        gui::OnMain([] { ZUL_Printf("Width="); });
        EXPECT_EQ(Slot(0).cursorX, 6 * cw);
        PendingInput in;
        in.Start(true);
        ASSERT_TRUE(WaitForMark(0));
        EXPECT_EQ(ShownStatusLine(), std::wstring(13, L' ') + L"Input text");
        gui::SendChars(hwnd, L"640");
        ASSERT_TRUE(WaitForCursor(0, 9 * cw, 0));
        gui::SendChars(hwnd, L"\b1\r");
        ASSERT_TRUE(in.Finish());
        EXPECT_STREQ(in.buffer, "641");
        EXPECT_EQ(Slot(0).cursorY, ch);
        EXPECT_EQ(ShownStatusLine(), ColorDepthStatus());
        Snapshot snap = BackBuffer(0);
        for (int i = 0; i < 9; i++)
            EXPECT_TRUE(Shows(snap, CellAt(0, i, 0), kWhite)) << i;

        // Up on the main thread: the retyped characters go through the
        // worker's WM_CHAR handler.
        in.Start(true);
        ASSERT_TRUE(WaitForMark(0));
        gui::PostKey(hwnd, VK_UP);
        ASSERT_TRUE(WaitForCursor(0, 3 * cw, ch));
        gui::SendChars(hwnd, L"\r");
        ASSERT_TRUE(in.Finish());
        EXPECT_STREQ(in.buffer, "641");
    });
}

TEST(LineInput, LogsTheTypedLineAndTheClear)
{
    gui::RunFramework(nullptr, nullptr, [] {
        OpenOnWorker(0, 0, 0, 400, 300);
        const std::string path = "text_input_log_test.log";
        remove(path.c_str());
        gui::OnWorker([&] {
            ZUL_TextSlots[0].logFile = fopen(path.c_str(), "wt");
            ZUL_TextSlots[0].logState = 1;
            ZUL_Printf("Name? ");
        });
        PendingInput in;
        in.Start();
        ASSERT_TRUE(WaitForMark(0));
        gui::SendChars(Slot(0).hwnd, L"abx\bc\r");
        ASSERT_TRUE(in.Finish());
        // A cancelled input logs nothing; a paused log takes nothing.
        in.Start();
        ASSERT_TRUE(WaitForMark(0));
        gui::SendChars(Slot(0).hwnd, L"lost");
        // Typed and echoed on the line below the first before it is cancelled.
        ASSERT_TRUE(WaitForCursor(0, 4 * Slot(0).cellWidth, Slot(0).cellHeight));
        gui::OnWorker([] { CancelLineInput(); });
        ASSERT_TRUE(in.Finish());
        gui::OnWorker([] {
            ZUL_ClearTextWindow();
            ZUL_Printf("end\n");
            ZUL_TextSlots[0].logState = 2;
            ZUL_Printf("paused\n");
            ZUL_ClearTextWindow();
            ZUL_CloseLogs();
        });
        EXPECT_EQ(Slot(0).logState, 0);
        FILE *f = fopen(path.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        char content[256] = {};
        size_t n = fread(content, 1, sizeof content - 1, f);
        fclose(f);
        EXPECT_EQ(std::string(content, n), "Name? abc\r\n\r\nend\r\n");
        remove(path.c_str());
    });
}

}  // namespace
