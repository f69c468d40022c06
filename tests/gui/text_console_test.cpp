// The command console through real keys: Space opens it in the window it
// was typed in, and its five words, matched exactly, do what they say.  The
// window's log holds exactly what was printed and typed.
#include <gtest/gtest.h>
#include <atomic>
#include <string>
#include "harness.h"
#include "app/app.h"
#include "text_menu_support.h"
#include "text_testutil.h"
#include "tools/imagetext.h"
#include "tools/tools.h"

using namespace textutil;
using namespace texttest;

namespace {

// Space in the window, then the line typed at "Cmd>".
bool RunConsoleLine(int slot, const std::wstring &line)
{
    KeyInto(TextHwnd(slot), VK_SPACE);
    // The result is only TypeLine's. Whether the word had its effect is for the caller to check,
    // mostly through the log.
    return gui::TypeLine(line, slot);
}

TEST(TextConsole, SpaceOpensTheConsoleInThatWindow)
{
    gui::RunFramework(nullptr, nullptr, [] {
        OpenOnWorker(1, 0, 0, 300, 200);
        OpenOnWorker(0, 320, 0, 300, 200);
        // Opening a window makes it current, so slot 0, opened last, is current here. Without this
        // check, finding slot 1 current after Space would prove nothing.
        ASSERT_EQ(ZUL_CurrentTextWindow, 0);
        KeyInto(TextHwnd(1), VK_SPACE);
        // The key is handled on another thread. The cursor and the pixels mean something only once
        // the prompt is waiting for input.
        ASSERT_TRUE(WaitInputIn(1));
        EXPECT_EQ(ZUL_CurrentTextWindow, 1);
        // "Cmd>" is drawn and the caret waits behind it.
        EXPECT_EQ(Slot(1).cursorX, 4 * Slot(1).cellWidth);
        Snapshot snap = BackBuffer(1);
        for (int column = 0; column < 4; column++)
            EXPECT_TRUE(Shows(snap, CellAt(1, column, 0), 0xFFFFFF)) << column;
        // An empty line ends the input still waiting in slot 1 before the test leaves the
        // framework.
        ASSERT_TRUE(gui::TypeLine(L"", 1));
    });
}

TEST(TextConsole, HelpVerAndInvalidWordsPrintExactly)
{
    gui::RunFramework(nullptr, nullptr, [] {
        std::string dir = UseOwnLogDir("text_console_words");
        OpenOnWorker(0, 0, 0, 400, 300);
        gui::OnWorker([] { ZUL_StartLog(0); });
        std::string expected;
        ASSERT_TRUE(RunConsoleLine(0, L"help"));
        // The log takes the prompt, the typed word and its Enter as one line, then the output. The
        // string keeps growing because the log is checked from its start.
        expected += "Cmd>help\nCommand list:exit help start ver color\n";
        ASSERT_TRUE(WaitLogHolds(dir, 0, expected));
        // ver has the window print the version (a posted About).
        ASSERT_TRUE(RunConsoleLine(0, L"ver"));
        expected += "Cmd>ver\n" ZUL_VERSION_TEXT "\n";
        // As the version is printed from a posted message, the next word must wait for it, or the
        // two outputs could change places.
        ASSERT_TRUE(WaitLogHolds(dir, 0, expected));
        // Exact, case-sensitive whole-line matching: no trimming.
        for (const wchar_t *word : {L"Help", L"HELP", L" help", L"help ", L"", L"colour", L"Ver"}) {
            ASSERT_TRUE(RunConsoleLine(0, word));
            std::string typed;
            for (const wchar_t *p = word; *p; p++)
                typed += static_cast<char>(*p);
            // The empty word gives "Cmd>\nInvalid command\n", so a bare Enter counts as an invalid
            // word too.
            expected += "Cmd>" + typed + "\nInvalid command\n";
            ASSERT_TRUE(WaitLogHolds(dir, 0, expected)) << typed;
        }
        // Equality also rules out extra output that a wait for expected text could let through.
        EXPECT_EQ(LogContent(dir, 0), Crlf(expected));
        gui::OnWorker([] { ZUL_CloseLogs(); });
    });
}

TEST(TextConsole, ColorPrintsTheToolColours)
{
    gui::RunFramework(nullptr, nullptr, [] {
        std::string dir = UseOwnLogDir("text_console_color");
        OpenOnWorker(0, 0, 0, 400, 300);
        gui::OnWorker([] { ZUL_StartLog(0); });
        ASSERT_TRUE(RunConsoleLine(0, L"color"));
        std::string expected = "Cmd>color\nRed  :255\nGreen:255\nBlue :255\nzul_tttc=ffffff\nzul_tc=000000\n";
        ASSERT_TRUE(WaitLogHolds(dir, 0, expected));
        gui::OnWorker([] {
            // Each channel gets its own value, so swapped channels would show: 0x0A is red 10,
            // 0x64 green 100 and 0x01 blue 1.
            DrawingColor = 0x0A6401;
            ImageText.trueTypeColor = 0x123456;
            LabelColor = 0xABCDEF;
        });
        ASSERT_TRUE(RunConsoleLine(0, L"color"));
        // Decimal values are padded to three places, hexadecimal ones are six lowercase digits.
        expected += "Cmd>color\nRed  : 10\nGreen:100\nBlue :  1\nzul_tttc=123456\nzul_tc=abcdef\n";
        ASSERT_TRUE(WaitLogHolds(dir, 0, expected));
        EXPECT_EQ(LogContent(dir, 0), Crlf(expected));
        gui::OnWorker([] { ZUL_CloseLogs(); });
    });
}

// Atomic because the test body polls it while the framework runs CountRun.
std::atomic<int> runs{0};

void CountRun()
{
    runs++;
}

TEST(TextConsole, StartRunsTheUserProgram)
{
    runs = 0;
    gui::RunFramework(nullptr, CountRun, [] {
        std::string dir = UseOwnLogDir("text_console_start");
        OpenOnWorker(0, 0, 0, 300, 200);
        gui::OnWorker([] { ZUL_StartLog(0); });
        ASSERT_TRUE(RunConsoleLine(0, L"start"));
        EXPECT_TRUE(gui::WaitFor([] { return runs.load() == 1; }));
        // "Start" with a capital does not.
        ASSERT_TRUE(RunConsoleLine(0, L"Start"));
        // A successful start prints nothing of its own, so the second prompt follows directly.
        ASSERT_TRUE(WaitLogHolds(dir, 0, "Cmd>start\nCmd>Start\nInvalid command\n"));
        // Lets the main thread finish what is queued, so a second run wrongly requested by "Start"
        // would show in the checks below.
        ASSERT_TRUE(gui::MainQueueDrained());
        EXPECT_EQ(StartRequest.load(), 0);
        EXPECT_EQ(runs.load(), 1);
        gui::OnWorker([] { ZUL_CloseLogs(); });
    });
}

// exit runs the exit sequence, which also closes the logs.
TEST(TextConsole, ExitEndsTheFrameworkAndClosesTheLogs)
{
    // Declared outside the body because the log is read after the framework has ended.
    std::string dir;
    int code = gui::RunFramework(nullptr, nullptr, [&] {
        dir = UseOwnLogDir("text_console_exit");
        OpenOnWorker(0, 0, 0, 300, 200);
        gui::OnWorker([] { ZUL_StartLog(0); });
        ASSERT_TRUE(RunConsoleLine(0, L"exit"));
        EXPECT_TRUE(gui::WaitFor([] { return QuitState.load() != 0; }));
        // ZUL_CloseLogs is not called here, unlike in the other tests: the file must become null
        // through exit alone.
        EXPECT_TRUE(gui::WaitFor([] { return ZUL_TextSlots[0].logFile == nullptr; }));
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(gui::ReadFileText(dir + "ZULKAN00.LOG"), Crlf("Cmd>exit\n"));
}

}  // namespace
