// The text window's right-click menu, its check marks and commands, its Ctrl
// shortcuts, the keys it forwards to the control window and About, reached
// through real right clicks and real keys.
#include <gtest/gtest.h>
#include <atomic>
#include <string>
#include "harness.h"
#include "app/app.h"
#include "text_menu_support.h"
#include "text_testutil.h"

using namespace textutil;
using namespace texttest;

namespace {

TEST(TextMenu, BuiltWithItsItemsInOrder)
{
    gui::RunFramework(nullptr, nullptr, [] {
        OpenOnWorker(2, 0, 0, 300, 200);
        OpenOnWorker(0, 320, 0, 300, 200);
        std::vector<gui::MenuEntry> items = BuiltMenu(2);
        struct Expected {
            const wchar_t *text;
            UINT id;
        } expected[] = {
            {L"&Select\tCtrl+S", 1069}, {L"&Window Info.\tCtrl+W", 1045}, {L"Command", 1029}, {nullptr, 0},
            {L"Start Log", 1024},       {L"Stop Log", 1025}, {L"&Copy ZULKAN02.LOG\tCtrl+C", 1030}, {nullptr, 0},
            {L"&About ZULKAN\tCtrl+A", 1020}, {nullptr, 0}, {L"&Destroy\tCtrl+Q", 1006},
        };
        ASSERT_EQ(App.instanceNumber, 0);
        ASSERT_EQ(items.size(), sizeof expected / sizeof expected[0]);
        for (size_t i = 0; i < items.size(); i++) {
            if (expected[i].text == nullptr) {
                EXPECT_TRUE(gui::IsSeparator(items[i])) << i;
                continue;
            }
            EXPECT_FALSE(gui::IsSeparator(items[i])) << i;
            EXPECT_EQ(items[i].text, expected[i].text) << i;
            EXPECT_EQ(items[i].id, expected[i].id) << i;
            EXPECT_EQ(items[i].state & (MFS_CHECKED | MFS_GRAYED), 0u) << i;
        }
        // The copy item names the window's own file.
        EXPECT_EQ(BuiltMenu(0)[6].text, L"&Copy ZULKAN00.LOG\tCtrl+C");
        EXPECT_TRUE(Checked(BuiltMenu(0), 1069));
    });
}

// Select, Start Log and Stop Log chosen from the menu on screen; every right
// click builds it anew, so the marks follow.
TEST(TextMenu, RightClickMenuShowsAndFollowsItsChecks)
{
    gui::RunFramework(nullptr, nullptr, [] {
        UseOwnLogDir("text_menu_checks");
        OpenOnWorker(0, 0, 0, 300, 200);
        OpenOnWorker(2, 320, 0, 300, 200);
        HWND w0 = TextHwnd(0);
        ASSERT_EQ(ZUL_CurrentTextWindow, 2);

        ASSERT_TRUE(RightClickMenu(w0));
        std::vector<gui::MenuEntry> shown = ShownMenu();
        ASSERT_EQ(shown.size(), 11u);
        EXPECT_EQ(shown[0].text, L"&Select\tCtrl+S");
        EXPECT_FALSE(Checked(shown, 1069));
        EXPECT_FALSE(Checked(shown, 1024));
        EXPECT_FALSE(Checked(shown, 1025));
        ASSERT_TRUE(gui::ChooseShown(w0, 1069));
        EXPECT_TRUE(gui::WaitFor([] { return ZUL_CurrentTextWindow == 0; }));

        ASSERT_TRUE(ChooseFromMenu(w0, 1024));
        EXPECT_TRUE(gui::WaitFor([] { return ZUL_TextSlots[0].logState == 1; }));
        ASSERT_TRUE(RightClickMenu(w0));
        shown = ShownMenu();
        EXPECT_TRUE(Checked(shown, 1069));
        EXPECT_TRUE(Checked(shown, 1024));
        EXPECT_FALSE(Checked(shown, 1025));
        ASSERT_TRUE(gui::ChooseShown(w0, 1025));
        EXPECT_TRUE(gui::WaitFor([] { return ZUL_TextSlots[0].logState == 2; }));
        ASSERT_TRUE(RightClickMenu(w0));
        shown = ShownMenu();
        EXPECT_FALSE(Checked(shown, 1024));
        EXPECT_TRUE(Checked(shown, 1025));
        // The other window's menu has its own state.
        ASSERT_TRUE(gui::DismissMenu());
        ASSERT_TRUE(RightClickMenu(TextHwnd(2)));
        shown = ShownMenu();
        EXPECT_FALSE(Checked(shown, 1069));
        EXPECT_FALSE(Checked(shown, 1025));
        ASSERT_TRUE(gui::ChooseShown(TextHwnd(2), 1006));   // Destroy
        EXPECT_TRUE(gui::WaitFor([] { return ZUL_TextSlots[2].used == 0; }));
        gui::OnWorker([] { ZUL_CloseLogs(); });
    });
}

TEST(TextMenu, NoMenuWhileALineInputOrAPointInputWaits)
{
    gui::RunFramework(nullptr, nullptr, [] {
        OpenOnWorker(0, 0, 0, 300, 200);
        OpenOnWorker(1, 320, 0, 300, 200);
        PendingInput in;
        in.Start();
        ASSERT_TRUE(WaitInputIn(1));
        RECT r;
        GetClientRect(TextHwnd(0), &r);
        for (int slot : {0, 1}) {
            gui::RealClick(TextHwnd(slot), r.right / 2, r.bottom / 2, true);
            ASSERT_TRUE(gui::WaitRealInputHandled(TextHwnd(slot)));
            EXPECT_EQ(gui::ShownMenuWindow(), nullptr) << slot;
        }
        ASSERT_TRUE(gui::TypeLine(L"x", 1));
        ASSERT_TRUE(in.Finish());
        EXPECT_STREQ(in.buffer, "x");

        gui::OnWorker([] { ZUL_PointInput.active = 1; });
        gui::RealClick(TextHwnd(0), r.right / 2, r.bottom / 2, true);
        ASSERT_TRUE(gui::WaitRealInputHandled(TextHwnd(0)));
        EXPECT_EQ(gui::ShownMenuWindow(), nullptr);
        gui::OnWorker([] { ZUL_PointInput.active = 0; });
        // Afterwards the menu comes again.
        ASSERT_TRUE(RightClickMenu(TextHwnd(0)));
        EXPECT_TRUE(gui::DismissMenu());
    });
}

// "Command" from the menu of window 2 runs the console in the current
// window 0, which stays current.
TEST(TextMenu, CommandItemRunsTheConsoleInTheCurrentWindow)
{
    gui::RunFramework(nullptr, nullptr, [] {
        std::string dir = UseOwnLogDir("text_menu_command");
        OpenOnWorker(2, 320, 0, 300, 200);
        OpenOnWorker(0, 0, 0, 300, 200);
        gui::OnWorker([] { ZUL_StartLog(0); });
        ASSERT_TRUE(ChooseFromMenu(TextHwnd(2), 1029));
        ASSERT_TRUE(WaitInputIn(0));
        EXPECT_EQ(ZUL_CurrentTextWindow, 0);
        ASSERT_TRUE(gui::TypeLine(L"help", 0));
        EXPECT_TRUE(WaitLogHolds(dir, 0, "Cmd>help\nCommand list:exit help start ver color\n"));
        gui::OnWorker([] { ZUL_CloseLogs(); });
    });
}

// Ctrl+S selects, Ctrl+A prints the version, Ctrl+C copies the log, Ctrl+W
// reports, Ctrl+Q destroys; other Ctrl keys do nothing.
TEST(TextMenu, CtrlShortcutsPostTheirCommands)
{
    gui::RunFramework(nullptr, nullptr, [] {
        std::string dir = UseOwnLogDir("text_menu_ctrl");
        OpenOnWorker(1, 0, 0, 360, 300);
        OpenOnWorker(0, 380, 0, 360, 300);
        HWND w1 = TextHwnd(1);
        gui::OnWorker([] { ZUL_StartLog(1); });
        KeyInto(w1, 'S', VK_CONTROL);
        EXPECT_TRUE(gui::WaitFor([] { return ZUL_CurrentTextWindow == 1; }));
        EXPECT_TRUE(Checked(BuiltMenu(1), 1069));

        KeyInto(w1, 'A', VK_CONTROL);
        EXPECT_TRUE(WaitLogHolds(dir, 1, ZUL_VERSION_TEXT "\n"));

        ASSERT_TRUE(gui::SetClipboardAnsi("before"));
        DWORD seq = GetClipboardSequenceNumber();
        KeyInto(w1, 'C', VK_CONTROL);
        ASSERT_TRUE(WaitWorkerClipboard(seq));
        EXPECT_EQ(gui::ClipboardText(), ZUL_VERSION_TEXT "\r\n");
        EXPECT_EQ(ZUL_TextSlots[1].logState, 1);    // logging goes on

        seq = GetClipboardSequenceNumber();
        KeyInto(w1, 'W', VK_CONTROL);
        ASSERT_TRUE(WaitWorkerClipboard(seq));
        EXPECT_NE(gui::ClipboardText().find("\tZUL_OpenTextWindow(1,"), std::string::npos);

        // Ctrl+X is no shortcut and is not forwarded as X (which would exit).
        KeyInto(w1, 'X', VK_CONTROL);
        ASSERT_TRUE(gui::WaitRealInputHandled(w1));
        EXPECT_EQ(QuitState.load(), 0);
        EXPECT_EQ(ZUL_TextSlots[1].used, 1);

        KeyInto(w1, 'Q', VK_CONTROL);
        EXPECT_TRUE(gui::WaitFor([] { return ZUL_TextSlots[1].used == 0; }));
        EXPECT_EQ(ZUL_CurrentTextWindow, 0);
    });
}

std::atomic<int> runs{0};

// Runs until Stop.
void CountingMain()
{
    runs++;
    while (!ZUL_StopRequested())
        ZUL_PumpMessages();
}

// S and C typed in a text window start and stop the user program through
// the control window; the same S typed at a prompt goes into the line.
TEST(TextMenu, SAndCReachTheControlWindowButNotAtAPrompt)
{
    runs = 0;
    gui::RunFramework(nullptr, CountingMain, [] {
        OpenOnWorker(0, 0, 0, 300, 200);
        HWND w0 = TextHwnd(0);
        KeyInto(w0, 'S');
        ASSERT_TRUE(gui::WaitFor([] { return runs.load() == 1 && RunActive.load() != 0; }));
        KeyInto(w0, 'C');
        ASSERT_TRUE(gui::WaitFor([] { return RunActive.load() == 0; }));
        EXPECT_EQ(runs.load(), 1);

        PendingInput in;
        in.Start();
        ASSERT_TRUE(WaitInputIn(0));
        KeyInto(w0, 'S');
        KeyInto(w0, VK_RETURN);
        ASSERT_TRUE(in.Finish());
        EXPECT_STREQ(in.buffer, "s");
        // The control window did not see that S: no second run starts.
        ASSERT_TRUE(gui::WaitRealInputHandled(w0));
        ASSERT_TRUE(gui::MainQueueDrained());
        EXPECT_EQ(StartRequest.load(), 0);
        EXPECT_EQ(runs.load(), 1);
    });
}

TEST(TextMenu, EscapeInATextWindowExits)
{
    gui::RunFramework(nullptr, nullptr, [] {
        OpenOnWorker(0, 0, 0, 300, 200);
        KeyInto(TextHwnd(0), VK_ESCAPE);
        EXPECT_TRUE(gui::WaitFor([] { return QuitState.load() != 0; }));
    });
}

// About prints the version text on a line of its own in the window's
// current colours, and the window becomes current.
TEST(TextMenu, AboutPrintsTheVersionInTheWindowsColours)
{
    gui::RunFramework(nullptr, nullptr, [] {
        std::string dir = UseOwnLogDir("text_menu_about");
        OpenOnWorker(1, 0, 0, 400, 200);
        OpenOnWorker(0, 420, 0, 300, 200);
        gui::OnWorker([] {
            ZUL_StartLog(1);
            ZUL_SelectTextWindow(1);
            ZUL_PushTextColor(0xFF0000, 0x0000FF);
            ZUL_Printf("ab");
            ZUL_SelectTextWindow(0);
        });
        ASSERT_TRUE(ChooseFromMenu(TextHwnd(1), 1020));
        ASSERT_TRUE(WaitLogHolds(dir, 1, "ab\n" ZUL_VERSION_TEXT "\n"));
        EXPECT_EQ(LogContent(dir, 1), Crlf("ab\n" ZUL_VERSION_TEXT "\n"));
        EXPECT_EQ(ZUL_CurrentTextWindow, 1);
        const TextSlot &s = Slot(1);
        EXPECT_EQ(s.cursorX, 0);
        EXPECT_EQ(s.cursorY, 2 * s.cellHeight);
        EXPECT_EQ(s.textColor, 0xFF0000);
        Snapshot snap = BackBuffer(1);
        // "ZULKAN": every cell drawn red on blue.
        for (int column = 0; column < 6; column++) {
            Cell c = CellAt(1, column, 1);
            EXPECT_TRUE(Shows(snap, c, 0xFF0000, 0x0000FF)) << column;
            EXPECT_TRUE(OnlyIn(snap, c, 0xFF0000, 0x0000FF)) << column;
        }
        gui::OnWorker([] { ZUL_CloseLogs(); });
    });
}

}  // namespace
