// Start-up, the control window, the run-control flags, the mailbox and the
// exit sequence, through the real framework under Wine.
#include <gtest/gtest.h>
#include <atomic>
#include <string>
#include <vector>
#include "harness.h"
#include "app/app.h"

namespace {

std::wstring Repeat(wchar_t c, size_t n)
{
    return std::wstring(n, c);
}

// The expected sizes and positions are worked out from the same system metrics on the running
// system, so the checks hold for different caption, frame and menu heights.
TEST(ControlWindow, ClassTitleSizeAndRestingPlace)
{
    gui::RunFramework(nullptr, nullptr, [] {
        HWND control = gui::ControlWindow();
        ASSERT_NE(control, nullptr);
        wchar_t cls[32];
        GetClassNameW(control, cls, 32);
        EXPECT_STREQ(cls, L"zulkan_mw0");
        EXPECT_EQ(gui::WindowText(control), L"ZULKAN 7.3  2009/4/30  by T.M.");

        // The 240 x (menu bar + 32) area below the caption holds the menu bar
        // and the client area proper.
        RECT client;
        // GetClientRect leaves the menu bar out, so the bar's measured height is added back. If
        // SM_CYMENU were 20 and the bar took 19, the client area would have to be 33 high for the
        // sum of 52.
        GetClientRect(control, &client);
        EXPECT_EQ(client.right, 240);
        MENUBARINFO bar = {};
        // GetMenuBarInfo fails unless cbSize holds the size of the structure.
        bar.cbSize = sizeof bar;
        ASSERT_TRUE(GetMenuBarInfo(control, OBJID_MENU, 0, &bar));
        EXPECT_EQ(client.bottom + (bar.rcBar.bottom - bar.rcBar.top), GetSystemMetrics(SM_CYMENU) + 32);
        RECT frame = {0, 0, 240, GetSystemMetrics(SM_CYMENU) + 32};
        // The menu argument is FALSE because the menu's height is already part of the rectangle;
        // with TRUE it would be counted twice.
        AdjustWindowRect(&frame, WS_CAPTION | WS_THICKFRAME, FALSE);

        RECT r = gui::WindowRect(control);
        EXPECT_EQ(r.right - r.left, frame.right - frame.left);
        EXPECT_EQ(r.bottom - r.top, frame.bottom - frame.top);
        int width = r.right - r.left;
        EXPECT_EQ(r.left, (GetSystemMetrics(SM_CXFULLSCREEN) - width) / 2);
        // The bottom edge at SM_CYFULLSCREEN + SM_CYCAPTION, moved up by
        // what that overhangs the work area (Wine reports 1091 for 1080 lines).
        int formulaBottom = GetSystemMetrics(SM_CYFULLSCREEN) + GetSystemMetrics(SM_CYCAPTION);
        RECT work;
        ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
        EXPECT_EQ(r.bottom, formulaBottom > work.bottom ? work.bottom : formulaBottom);
        EXPECT_LE(r.bottom, work.bottom) << "the status line can be seen";

        LONG style = GetWindowLongW(control, GWL_STYLE);
        EXPECT_TRUE(style & WS_THICKFRAME);
        EXPECT_FALSE(style & WS_SYSMENU);
    });
}

TEST(ControlWindow, MenuBarAndStatusLine)
{
    gui::RunFramework(nullptr, nullptr, [] {
        HWND control = gui::ControlWindow();
        HMENU menu = GetMenu(control);
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(GetMenuItemCount(menu), 3);
        const struct {
            const wchar_t *text;
            UINT id;
        } items[] = {{L"Start(&S)", CMD_START}, {L"Stop(&C)", CMD_STOP}, {L"Exit(&X)", CMD_EXIT}};
        for (int i = 0; i < 3; i++) {
            wchar_t text[64];
            GetMenuStringW(menu, i, text, 64, MF_BYPOSITION);
            EXPECT_STREQ(text, items[i].text);
            EXPECT_EQ(GetMenuItemID(menu, i), items[i].id);
        }

        HWND status = GetDlgItem(control, ID_STATUS_LINE);
        ASSERT_NE(status, nullptr);
        HDC dc = GetDC(control);
        int depth = GetDeviceCaps(dc, BITSPIXEL);
        ReleaseDC(control, dc);
        // The text depends on the display's colour depth, so the expected string is built from the
        // depth read here.
        std::wstring shown = std::to_wstring(depth) + L"-bit color";
        // Centring is by character count in a line of 36: half the text's length, rounded down, is
        // taken from 18. "32-bit color" has 12 characters, which gives 18 - 6 = 12 leading spaces.
        std::wstring expected = Repeat(L' ', 18 - shown.size() / 2) + shown;
        EXPECT_EQ(gui::WindowText(status), expected);
        RECT sr = gui::ClientRect(status);
        // The status line's rectangle is in screen coordinates, so the screen position of the
        // control window's client corner is subtracted before comparing.
        POINT origin = {0, 0};
        ClientToScreen(control, &origin);
        EXPECT_EQ(sr.left - origin.x, 0);
        EXPECT_EQ(sr.top - origin.y, 6);
        EXPECT_EQ(sr.right - sr.left, 234);
        EXPECT_EQ(sr.bottom - sr.top, 20);
    });
}

TEST(ControlWindow, StatusTextCentringAndLimits)
{
    gui::RunFramework(nullptr, nullptr, [] {
        HWND status = GetDlgItem(gui::ControlWindow(), ID_STATUS_LINE);
        // The cases sit on both sides of the limits. 35 characters give 18 - 17 = 1 space, 36 give
        // none, and with 200 the half length exceeds 18, so no padding is left and only the cut
        // applies.
        const struct {
            std::string text;
            std::wstring shown;
        } cases[] = {
            {"32-bit color", Repeat(L' ', 12) + L"32-bit color"},
            {"Input text", Repeat(L' ', 13) + L"Input text"},
            {std::string(35, 'a'), Repeat(L' ', 1) + Repeat(L'a', 35)},
            {std::string(36, 'b'), Repeat(L'b', 36)},
            {std::string(200, 'c'), Repeat(L'c', 63)},  // cut at 63 characters
        };
        for (const auto &c : cases) {
            SetStatusText(c.text.c_str());
            EXPECT_EQ(gui::WindowText(status), c.shown) << c.text;
        }
    });
}

TEST(Helpers, LongWindowAndMenuTextsAreCut)
{
    gui::RunFramework(nullptr, nullptr, [] {
        std::string longText(400, 'x');
        HWND control = gui::ControlWindow();
        HWND status = GetDlgItem(control, ID_STATUS_LINE);
        SetWindowTextAnsi(status, longText.c_str());
        EXPECT_EQ(gui::WindowText(status), Repeat(L'x', 255));

        char back[256];
        // The fill makes a missing terminator show, since the string would then run on into the q
        // characters.
        memset(back, 'q', sizeof back);
        // The size of 16 includes the terminator, so 15 characters come back.
        GetWindowTextAnsi(status, back, 16);
        EXPECT_STREQ(back, std::string(15, 'x').c_str());

        HMENU menu = CreatePopupMenu();
        // The 3 is the item's state, MF_GRAYED (1) together with MF_DISABLED (2), which the state
        // check below reads back.
        InsertMenuString(menu, 0, 3, 77, longText.c_str());
        InsertMenuSeparator(menu, 1);
        HMENU sub = CreatePopupMenu();
        InsertSubmenu(menu, sub, 2, "Sub...");
        wchar_t text[512];
        GetMenuStringW(menu, 0, text, 512, MF_BYPOSITION);
        EXPECT_EQ(std::wstring(text), Repeat(L'x', 255));
        EXPECT_EQ(GetMenuItemID(menu, 0), 77u);
        EXPECT_EQ(GetMenuState(menu, 0, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED), UINT(MF_GRAYED | MF_DISABLED));
        EXPECT_TRUE(GetMenuState(menu, 1, MF_BYPOSITION) & MF_SEPARATOR);
        EXPECT_EQ(GetSubMenu(menu, 2), sub);
        // DestroyMenu also destroys the submenus attached to a menu, so sub must not be destroyed
        // separately.
        DestroyMenu(menu);
    });
}

TEST(ControlWindow, FrameDragDoesNotResize)
{
    gui::RunFramework(nullptr, nullptr, [] {
        HWND control = gui::ControlWindow();
        RECT before = gui::WindowRect(control);
        RECT proposed = {before.left - 50, before.top - 40, before.right + 60, before.bottom + 30};
        // WM_SIZING carries a rectangle that the window may change. The window has to write its
        // present rectangle over the proposed one, and SendMessageW returns only after that is
        // done.
        SendMessageW(control, WM_SIZING, WMSZ_BOTTOMRIGHT, reinterpret_cast<LPARAM>(&proposed));
        EXPECT_TRUE(EqualRect(&proposed, &before));

        // Real drags reach the window: the caption moves it...
        int captionY = before.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2;
        int midX = (before.left + before.right) / 2;
        gui::RealDrag(control, {midX, captionY}, {midX - 40, captionY - 30});
        RECT moved = gui::WindowRect(control);
        // This has to hold before the corner drag means anything: if real mouse input did not
        // arrive, the size would stay the same for the wrong reason.
        ASSERT_EQ(moved.left, before.left - 40);
        ASSERT_EQ(moved.top, before.top - 30);
        // ...but the bottom-right corner does not resize it.
        gui::RealDrag(control, {moved.right - 2, moved.bottom - 2}, {moved.right + 78, moved.bottom + 58});
        RECT after = gui::WindowRect(control);
        EXPECT_EQ(after.right - after.left, before.right - before.left);
        EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);
    });
}

TEST(Helpers, PauseShowsModalBoxTitledPause)
{
    gui::RunFramework(nullptr, nullptr, [] {
        std::atomic<int> returned{0};
        // ZUL_Pause returns only when its box is answered, so the call must not be waited for
        // here; the button press below would never be reached.
        gui::OnWorkerAsync([&] {
            ZUL_Pause("Look here");
            returned = 1;
        });
        HWND box = gui::WaitDialog(L"Pause");
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(gui::DialogText(box), L"Look here");
        EXPECT_EQ(GetWindow(box, GW_OWNER), nullptr);
        // The box is still open, so the worker must still be inside ZUL_Pause.
        EXPECT_EQ(returned.load(), 0);
        gui::PressDialogButton(box, IDOK);
        EXPECT_TRUE(gui::WaitFor([&] { return returned.load() == 1; }));
    });
}

// ---- Runs ---------------------------------------------------------------

std::atomic<int> runs;
// The stop request as the run function finds it on entry, which shows whether an earlier Stop was
// cleared before the run began.
std::atomic<int> stopSeenAtStart;
// Keeps CountingMain running until the test sets it to 1, so the flags can be examined in the
// middle of a run.
std::atomic<int> releaseRun;

// Stores the stop request before raising the run count, so a test that has seen the new count can
// rely on the stored value. The loop looks only at releaseRun, so a Stop sets the request without
// ending the run.
void CountingMain()
{
    stopSeenAtStart = StopRequest.load();
    runs++;
    while (!releaseRun.load())
        ZUL_PumpMessages();
}

TEST(Runs, StartStopKeysAndFlags)
{
    // The counters are shared by several tests and keep their values between them, so they are
    // reset before the framework starts.
    runs = 0;
    releaseRun = 0;
    gui::RunFramework(nullptr, CountingMain, [] {
        HWND control = gui::ControlWindow();
        // C with no run active sets the stop request; the next run clears it.
        gui::PostKey(control, 'C');
        ASSERT_TRUE(gui::WaitFor([] { return StopRequest.load() == 1; }));
        gui::PostKey(control, 'S');
        ASSERT_TRUE(gui::WaitFor([] { return runs.load() == 1; }));
        EXPECT_EQ(stopSeenAtStart.load(), 0);
        EXPECT_EQ(RunActive.load(), 1);
        EXPECT_EQ(GetWindowLongW(control, GWL_EXSTYLE) & WS_EX_ACCEPTFILES, 0);

        // S and Start during a run do nothing; Stop sets the request.
        gui::PostKey(control, 'S');
        gui::PostCommand(control, CMD_START);
        // Messages posted to one window are taken in order, so once this Stop has set its request,
        // the S and the Start before it have been handled too. StartRequest can then be checked
        // without a further wait.
        gui::PostCommand(control, CMD_STOP);
        ASSERT_TRUE(gui::WaitFor([] { return StopRequest.load() == 1; }));
        EXPECT_EQ(StartRequest.load(), 0);

        releaseRun = 1;
        // The worker accepts drops again just after it clears the run flag
        // and the stop request.
        ASSERT_TRUE(gui::WaitRunEnded());
        EXPECT_EQ(StopRequest.load(), 0);
        // Taken back before the next Start, so that the second run also lasts until it is
        // released.
        releaseRun = 0;
        gui::PostCommand(control, CMD_START);
        ASSERT_TRUE(gui::WaitFor([] { return runs.load() == 2; }));
        releaseRun = 1;
        ASSERT_TRUE(gui::WaitFor([] { return RunActive.load() == 0; }));
    });
    // Counted after the framework has ended: a Start ignored during the first run must not have
    // been kept and carried out later.
    EXPECT_EQ(runs.load(), 2);
}

std::atomic<int> setupFinished;
std::atomic<int> mainSawSetupFinished;

// Posts the S key without waiting for it, then stays in setup for another 300 ms, which gives the
// main thread time to handle the key. The flag is set last, so a run begun too early would find it
// still 0.
void SlowSetupPressingStart()
{
    PostMessageW(App.controlWindow, WM_KEYDOWN, 'S', 0);
    unsigned int t = MillisecondClock();
    while (MillisecondClock() - t < 300)
        Sleep(1);
    setupFinished = 1;
}

// Records the setup flag before raising the run count, so the value is in place when the test sees
// the run.
void RecordingMain()
{
    mainSawSetupFinished = setupFinished.load();
    runs++;
}

TEST(Runs, StartDuringSetupRunsWhenSetupReturns)
{
    runs = 0;
    setupFinished = 0;
    gui::RunFramework(SlowSetupPressingStart, RecordingMain, [] {
        ASSERT_TRUE(gui::WaitFor([] { return runs.load() == 1; }));
        EXPECT_EQ(mainSawSetupFinished.load(), 1);
    });
}

TEST(Exit, IdleExitEndsWorkerByItself)
{
    int code = gui::RunFramework(nullptr, nullptr, [] {
        gui::PostKey(gui::ControlWindow(), VK_ESCAPE);
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(QuitState.load(), 2);
    // An exit code of 0 means the worker returned by itself; a worker that is ended during a run
    // leaves 1, as WriterGivesUpWhenExitEndsTheWorker expects.
    EXPECT_EQ(App.workerExitCode, 0u);
}

// ---- Mailbox --------------------------------------------------------------

TEST(Mailbox, OutOfRangeImageSlotAnswersFour)
{
    gui::RunFramework(nullptr, nullptr, [] {
        int result = 0;
        gui::OnMain([&] { result = PostCreateImage(300, "x", 10, 10, 32); });
        EXPECT_EQ(result, 4);
        // A refused slot number must not leave an image window behind.
        EXPECT_EQ(gui::FindTop(ZUL_CLASS_IMAGE, nullptr), nullptr);
        gui::OnMain([&] { result = PostCreateImage(-1, "x", 10, 10, 32); });
        EXPECT_EQ(result, 4);
    });
}

TEST(Mailbox, NestedWritersKeepTheirOwnResults)
{
    gui::RunFramework(nullptr, nullptr, [] {
        // The value -100 stands for no answer yet and differs from the answers expected below.
        std::atomic<int> outer{-100}, inner{-100};
        gui::OnMain([&] {
            // The inner writer starts while the outer one waits for its answer.
            gui::OnMainAsync([&] { inner = PostCreateImage(301, "inner", 8, 8, 32); });
            outer = PostCreateImage(0, "outer", 8, 8, 16);  // depth 16: answered 3
        });
        ASSERT_TRUE(gui::WaitFor([&] { return inner.load() != -100; }));
        // The two requests are refused for different reasons, a depth of 16 with 3 and slot 301
        // with 4, so a result that is swapped or overwritten between the nested writers would
        // show.
        EXPECT_EQ(outer.load(), 3);
        EXPECT_EQ(inner.load(), 4);
    });
}

TEST(Mailbox, TextWindowWriterOpensOrBringsForward)
{
    gui::RunFramework(nullptr, nullptr, [] {
        gui::OnMain([] { PostOpenTextWindow(2); });
        ASSERT_EQ(ZUL_TextSlots[2].used, 1);
        EXPECT_EQ(ZUL_CurrentTextWindow, 2);
        HWND first = ZUL_TextSlots[2].hwnd;
        EXPECT_TRUE(gui::BringsToForeground(first, [] { gui::OnMain([] { PostOpenTextWindow(2); }); }));
        // The same handle shows that the second request reused the open window instead of making a
        // new one.
        EXPECT_EQ(ZUL_TextSlots[2].hwnd, first);
        gui::OnMain([] { PostOpenTextWindow(999); });  // out of range: served, nothing opened
        EXPECT_EQ(ZUL_CurrentTextWindow, 2);
        // All slots are added up, not just slot 2, so a window opened in a wrong slot by the
        // request for 999 would be counted too.
        int open = 0;
        for (int i = 0; i < ZUL_MAX_TEXT_WINDOWS; i++)
            open += ZUL_TextSlots[i].used;
        EXPECT_EQ(open, 1);
    });
}

std::atomic<int> busyRunning;

// Never returns and never looks at the stop request, but keeps dispatching messages, which gives
// the exit a place to end the worker. BusyChildMain is the case without such a place.
void BusyMainIgnoringStop()
{
    busyRunning = 1;
    for (;;)
        ZUL_PumpMessages();
}

TEST(Mailbox, WriterGivesUpWhenExitEndsTheWorker)
{
    busyRunning = 0;
    // Lives outside the script because it is read again after the framework has ended.
    std::atomic<int> result{-100};
    gui::RunFramework(nullptr, BusyMainIgnoringStop, [&] {
        gui::PostCommand(gui::ControlWindow(), CMD_START);
        ASSERT_TRUE(gui::WaitFor([] { return busyRunning.load() == 1; }));
        // Requests wait while a run is active; Exit then ends the worker.
        gui::OnMainAsync([&] { result = PostCreateImage(0, "late", 8, 8, 32); });
        // The writer is still waiting for its answer at this point. It was started without waiting
        // for it, so that Exit can be posted meanwhile.
        gui::PostCommand(gui::ControlWindow(), CMD_EXIT);
        ASSERT_TRUE(gui::WaitFor([&] { return result.load() != -100; }, 10000));
    });
    // -1 tells a request that was given up from one that was served and refused, which gives 3 or
    // 4.
    EXPECT_EQ(result.load(), -1);
    EXPECT_EQ(App.workerExitCode, 1u);
    EXPECT_FALSE(App.workerCutOff) << "a worker that dispatches messages ends itself there";
    EXPECT_EQ(QuitState.load(), 2);
}

// ---- Whole processes --------------------------------------------------------

// The exit code of a child: ten times ZUL_Run's result, plus 1 when its
// worker had to be cut off by TerminateThread.
int ChildExitCode(int runResult)
{
    // With a result of 0, a worker cut off gives 1 and one that ended itself gives 0; a result of
    // 2 without a cut-off would give 20.
    return 10 * runResult + (App.workerCutOff ? 1 : 0);
}

// The run signals the parent and then loops without any framework call, so the worker has no point
// at which it could end itself. ChildExitCode reads App.workerCutOff only after ZUL_Run, its
// argument, has returned.
int BusyChildMain()
{
    return ChildExitCode(ZUL_Run(GetModuleHandleW(nullptr), nullptr, [] {
        HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, L"zul_test_busy_run");
        SetEvent(ready);
        for (;;) {
        }
    }));
}
// The name in brackets is the one ExitDuringStubbornRun passes after --zul-child=.
ZUL_CHILD(busy_main) { return BusyChildMain(); }

// The counterpart of BusyChildMain: this run ignores Stop as well, but each print is a framework
// call at which the worker can end. Setup opens text window 0, so it exists before the first
// print.
int PrintingChildMain()
{
    return ChildExitCode(ZUL_Run(GetModuleHandleW(nullptr), [] { ZUL_OpenTextWindow(0, 0, 0, 300, 200); }, [] {
        HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, L"zul_test_busy_run");
        SetEvent(ready);
        for (unsigned n = 0;; n++)
            ZUL_Printf("line %u of a run that never looks at Stop\n", n);
    }));
}
ZUL_CHILD(printing_main) { return PrintingChildMain(); }

// The number in the class name depends on which numbers are free, so all ten are tried and the
// owning process decides. Returns null while the process has no such window yet, which lets
// callers poll it.
HWND ControlWindowOfProcess(DWORD pid)
{
    for (int n = 0; n < 10; n++) {
        wchar_t name[16];
        swprintf(name, 16, L"zulkan_mw%d", n);
        HWND w = FindWindowW(name, nullptr);
        DWORD owner = 0;
        if (w != nullptr && GetWindowThreadProcessId(w, &owner) && owner == pid)
            return w;
    }
    return nullptr;
}

// Starts a child, presses Start, waits until its run is under way, then Exit;
// returns the exit code and the milliseconds from Exit to the process's end.
void ExitDuringStubbornRun(const wchar_t *child, DWORD *code, DWORD *elapsed)
{
    // Created before the child starts, because the child only opens it by name. It is a
    // manual-reset event, so it stays signalled once the run has begun.
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, L"zul_test_busy_run");
    HANDLE process = gui::StartProcess(gui::TestProgramPath(), std::wstring(L"--zul-child=") + child);
    ASSERT_NE(process, nullptr);
    HWND control = nullptr;
    ASSERT_TRUE(gui::WaitFor([&] { return (control = ControlWindowOfProcess(GetProcessId(process))) != nullptr; }, 10000));
    ASSERT_TRUE(gui::WaitFor([&] { return IsWindowVisible(control) && GetMenu(control) != nullptr; }));
    // Start is taken once the worker's setup has run; keep asking until it is.
    ASSERT_TRUE(gui::WaitFor([&] {
        // Asking again is harmless, since a Start during a run does nothing. The wait of up to 50
        // ms below also spaces the attempts.
        PostMessageW(control, WM_COMMAND, CMD_START, 0);
        return WaitForSingleObject(ready, 50) == WAIT_OBJECT_0;
    }, 10000));
    // Read before Exit is posted, so the measured time covers the whole wait. The unsigned
    // difference stays right even if the tick count wraps in between.
    DWORD t0 = GetTickCount();
    PostMessageW(control, WM_COMMAND, CMD_EXIT, 0);
    *code = gui::WaitExit(process, 15000);
    *elapsed = GetTickCount() - t0;
    CloseHandle(process);
    CloseHandle(ready);
}

TEST(Exit, StubbornRunIsTerminatedAfterTwoSeconds)
{
    // A failed ASSERT in the helper returns only from the helper, so these starting values are
    // then what the checks below see, and they fail as well.
    DWORD code = 0, elapsed = 0;
    ExitDuringStubbornRun(L"busy_main", &code, &elapsed);
    EXPECT_EQ(code, 1u) << "ZUL_Run returns 0; the worker, making no framework call, is cut off";
    // GetTickCount advances in steps of roughly 10 to 16 ms, so a bound a little under two seconds
    // keeps that rounding from failing the test.
    EXPECT_GE(elapsed, 1900u);
}

TEST(Exit, TerminatedPrintingWorkerDoesNotBlockTheExit)
{
    // The worker is ended while it prints: at its next print, holding no
    // lock (cut off inside the system's drawing calls it could leave one of
    // the system's locks taken, and the process would never end).
    DWORD code = 0, elapsed = 0;
    ExitDuringStubbornRun(L"printing_main", &code, &elapsed);
    EXPECT_EQ(code, 0u) << "ZUL_Run returns 0 and the worker ended itself at a print";
    EXPECT_GE(elapsed, 1900u);
}

// True when the class numbers 0 to count - 1 all have a window with a menu. A window that exists
// but has no menu yet does not count as up.
bool AllCopiesUp(int count)
{
    for (int n = 0; n < count; n++) {
        wchar_t name[16];
        swprintf(name, 16, L"zulkan_mw%d", n);
        HWND w = FindWindowW(name, nullptr);
        if (w == nullptr || GetMenu(w) == nullptr)
            return false;
    }
    return true;
}

TEST(Instances, EleventhCopyIsRefusedAndFreedNumbersAreReused)
{
    std::vector<HANDLE> copies;
    for (int i = 0; i < 10; i++) {
        copies.push_back(gui::StartProcess(gui::ZulkanExePath()));
        ASSERT_NE(copies.back(), nullptr);
        // One at a time, so that each takes the next free number.
        ASSERT_TRUE(gui::WaitFor([&] { return AllCopiesUp(i + 1); }, 15000)) << "copy " << i;
    }
    HANDLE eleventh = gui::StartProcess(gui::ZulkanExePath());
    HWND box = gui::WaitDialog(L"ZULKAN", 15000);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(gui::DialogText(box), L"Over instance limit!");
    gui::PressDialogButton(box, IDOK);
    EXPECT_EQ(gui::WaitExit(eleventh, 10000), 1u);
    CloseHandle(eleventh);

    // Copy 3 exits; the next copy started takes number 3.
    HWND third = FindWindowW(L"zulkan_mw3", nullptr);
    DWORD thirdPid = 0;
    // The window gives only a process id, which the loop below matches to one of the handles in
    // order to wait for that copy.
    GetWindowThreadProcessId(third, &thirdPid);
    PostMessageW(third, WM_COMMAND, CMD_EXIT, 0);
    for (size_t i = 0; i < copies.size(); i++) {
        if (GetProcessId(copies[i]) == thirdPid) {
            // The copy must have ended before the next one starts, or number 3 could still be
            // taken.
            EXPECT_EQ(gui::WaitExit(copies[i], 10000), 0u);
            CloseHandle(copies[i]);
            // The closed handle leaves the list so that the final loop does not wait on it or
            // close it again. The loop must stop here, because erasing shifts the later entries.
            copies.erase(copies.begin() + i);
            break;
        }
    }
    HANDLE again = gui::StartProcess(gui::ZulkanExePath());
    copies.push_back(again);
    ASSERT_TRUE(gui::WaitFor([&] {
        HWND w = FindWindowW(L"zulkan_mw3", nullptr);
        DWORD pid = 0;
        // The class name alone is not enough; the process id shows that number 3 belongs to the
        // newly started copy.
        return w != nullptr && GetWindowThreadProcessId(w, &pid) && pid == GetProcessId(again);
    }, 15000));

    for (int n = 0; n < 10; n++) {
        wchar_t name[16];
        swprintf(name, 16, L"zulkan_mw%d", n);
        HWND w = FindWindowW(name, nullptr);
        if (w != nullptr)
            PostMessageW(w, WM_COMMAND, CMD_EXIT, 0);
    }
    // Ten handles are left: the first ten, less copy 3, plus the one that took its number.
    for (HANDLE h : copies) {
        EXPECT_EQ(gui::WaitExit(h, 15000), 0u);
        CloseHandle(h);
    }
}

}  // namespace

namespace {

// "あ" is 0x82 0xA0 in code page 932.
TEST(StatusJapanese, LongTextIsCutBetweenCharacters)
{
    // In another code page the two bytes would not form this one character, and the expected
    // lengths would not apply.
    if (GetACP() != 932)
        GTEST_SKIP() << "needs the Japanese ANSI code page";
    gui::RunFramework(nullptr, nullptr, [] {
        std::string text;
        // Forty characters of two bytes make 80 bytes, well past the limit of 63.
        for (int i = 0; i < 40; i++)
            text += "\x82\xA0";
        SetStatusText(text.c_str());
        HWND status = GetDlgItem(gui::ControlWindow(), ID_STATUS_LINE);
        // 63 bytes would end inside a character: 62 bytes, 31 characters.
        EXPECT_EQ(gui::WindowText(status), std::wstring(31, L'\x3042'));
        char back[16];
        GetWindowTextAnsi(status, back, 16);
        // A size of 16 leaves 15 bytes for text, which would split the eighth character, so 14
        // bytes, seven whole characters, come back.
        EXPECT_EQ(std::string(back), text.substr(0, 14));
    });
}

}  // namespace
