// The GUI test harness: runs the real framework with a test user program and
// drives it from a thread of its own with real messages and real input.
#include "harness.h"
#include "app/app.h"
#include "text/text.h"
#include <gtest/gtest.h>
#include <shlobj.h>
#include <atomic>
#include <memory>
#include <cstdio>
#include <map>
#include <string>

namespace gui {

// These variables are the state shared by the main, worker and driver threads of one run.
// RunFramework sets them before it starts the other threads, and HarnessSetup fills agentWindow on
// the worker. Because they are single globals, two runs cannot overlap in one process.
static ZUL_Routine testSetup;
static HANDLE setupDoneEvent;
static HWND agentWindow;
static HWND mainAgentWindow;
static const UINT WM_RUN_SYNC = WM_APP + 1;
static const UINT WM_RUN_ASYNC = WM_APP + 2;

// Runs a function handed over as a pointer in lParam, on the thread that created the window. Both
// agent windows use this procedure, so what differs between OnWorker and OnMain is the window the
// message goes to.
static LRESULT CALLBACK AgentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The pointer refers to the sender's own function object. It stays valid because SendMessageW
    // holds the sender until this returns, so nothing is freed here.
    if (msg == WM_RUN_SYNC) {
        (*reinterpret_cast<const std::function<void()> *>(lParam))();
        return 0;
    }
    if (msg == WM_RUN_ASYNC) {
        // The posting side has already gone on, so it passed a heap copy, and this end owns that
        // copy and deletes it after the call.
        auto *fn = reinterpret_cast<std::function<void()> *>(lParam);
        (*fn)();
        delete fn;
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// A message-only window through which the driver runs code on the thread
// that creates it.
static HWND CreateAgentWindow()
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = AgentProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"zul_test_agent";
    RegisterClassW(&wc);  // fails harmlessly the second time
    return CreateWindowExW(0, L"zul_test_agent", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance,
                           nullptr);
}

// The worker's setup: the test's own setup, then the worker's agent window.
static void HarnessSetup()
{
    // The test's setup comes first and the event last: once the driver is released, the test's
    // slots exist and agentWindow has been assigned, so OnWorker can be used from the driver's
    // first line.
    if (testSetup != nullptr)
        testSetup();
    agentWindow = CreateAgentWindow();
    SetEvent(setupDoneEvent);
}

struct DriverArgs {
    const std::function<void()> *driver;
};

// Waits for the worker's setup, runs the test's driver, then asks the framework to exit. The exit
// is posted even when setup timed out, since otherwise ZUL_Run would have nothing from the harness
// to end it.
static DWORD WINAPI DriverThread(LPVOID param)
{
    auto *args = static_cast<DriverArgs *>(param);
    if (WaitForSingleObject(setupDoneEvent, 20000) != WAIT_OBJECT_0) {
        ADD_FAILURE() << "the framework's setup did not finish";
    } else {
        (*args->driver)();
    }
    // The driver may itself have closed the control window as part of its test, so the handle is
    // checked before the exit command is posted.
    HWND control = App.controlWindow;
    if (control != nullptr && IsWindow(control))
        PostMessageW(control, WM_COMMAND, CMD_EXIT, 0);
    return 0;
}

// Runs the framework on the calling thread while a second thread drives it, and returns ZUL_Run's
// code. The main agent window is created here, before ZUL_Run, so that it belongs to this thread
// and OnMain's functions run when this thread takes its messages.
int RunFramework(ZUL_Routine setup, ZUL_Routine mainRoutine, const std::function<void()> &driver)
{
    testSetup = setup;
    agentWindow = nullptr;
    mainAgentWindow = CreateAgentWindow();
    // A manual-reset event stays signalled once set, so it makes no difference whether the driver
    // begins to wait before or after setup finishes, and the second SetEvent below does no harm.
    setupDoneEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // args and the driver it points to belong to this call's frame, which is why the thread is
    // waited for before returning.
    DriverArgs args = {&driver};
    HANDLE thread = CreateThread(nullptr, 0, DriverThread, &args, 0, nullptr);
    int code = ZUL_Run(GetModuleHandleW(nullptr), HarnessSetup, mainRoutine);
    SetEvent(setupDoneEvent);  // lets a driver go on when start-up failed
    if (WaitForSingleObject(thread, 30000) != WAIT_OBJECT_0)
        ADD_FAILURE() << "the test driver did not finish";
    CloseHandle(thread);
    CloseHandle(setupDoneEvent);
    DestroyWindow(mainAgentWindow);
    mainAgentWindow = nullptr;
    return code;
}

// Blocks until the worker has run fn, so fn may capture the caller's locals by reference. The
// worker has to be taking messages. A missing agent window records a fatal failure and leaves this
// function only: the caller carries on with fn not run.
void OnWorker(const std::function<void()> &fn)
{
    ASSERT_NE(agentWindow, nullptr);
    SendMessageW(agentWindow, WM_RUN_SYNC, 0, reinterpret_cast<LPARAM>(&fn));
}

// Returns at once, with fn copied to the heap for AgentProc to delete. Whatever fn captures by
// reference must outlive the call, so capture by value or through a shared pointer.
void OnWorkerAsync(const std::function<void()> &fn)
{
    ASSERT_NE(agentWindow, nullptr);
    PostMessageW(agentWindow, WM_RUN_ASYNC, 0, reinterpret_cast<LPARAM>(new std::function<void()>(fn)));
}

void OnMain(const std::function<void()> &fn)
{
    ASSERT_NE(mainAgentWindow, nullptr);
    SendMessageW(mainAgentWindow, WM_RUN_SYNC, 0, reinterpret_cast<LPARAM>(&fn));
}

void OnMainAsync(const std::function<void()> &fn)
{
    ASSERT_NE(mainAgentWindow, nullptr);
    PostMessageW(mainAgentWindow, WM_RUN_ASYNC, 0, reinterpret_cast<LPARAM>(new std::function<void()>(fn)));
}

// Posts a marker behind the messages already posted to the worker and waits for it to run; posted
// messages are taken in order, so the earlier ones have then been taken too.
bool WorkerQueueDrained(int timeoutMs)
{
    // The flag is shared with the posted function because that function may still run after this
    // wait has timed out and returned.
    auto reached = std::make_shared<std::atomic<int>>(0);
    OnWorkerAsync([reached] { reached->store(1); });
    return WaitFor([&] { return reached->load() == 1; }, timeoutMs);
}

// Two conditions must hold together: no run is active, and the control window accepts dropped
// files again. Waiting for the first alone could let a test drop a file before the window takes
// it.
bool WaitRunEnded()
{
    return WaitFor([] {
        return RunActive.load() == 0 && (GetWindowLongW(ControlWindow(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES) != 0;
    });
}

// Polls cond about every 5 ms on the calling thread. cond therefore runs many times and must bear
// repetition; several callers use it to store what it found.
bool WaitFor(const std::function<bool()> &cond, int timeoutMs)
{
    DWORD start = GetTickCount();
    while (!cond()) {
        // The unsigned subtraction survives the tick counter's wrap: from 0xFFFFFFF0 to 0x10 gives
        // 32 ms. The last look at cond catches a change that came during the final sleep.
        if (static_cast<int>(GetTickCount() - start) > timeoutMs)
            return cond();
        Sleep(5);
    }
    return true;
}

HWND ControlWindow()
{
    return App.controlWindow;
}

HWND FindTop(const wchar_t *className, const wchar_t *title)
{
    return FindWindowW(className, title);
}

// The condition stores each lookup in found, so after a timeout it holds the last failed lookup,
// nullptr. FindWindowW also matches hidden windows and those of other processes.
HWND WaitTop(const wchar_t *className, const wchar_t *title, int timeoutMs)
{
    HWND found = nullptr;
    WaitFor([&] { return (found = FindWindowW(className, title)) != nullptr; }, timeoutMs);
    return found;
}

HWND WaitDialog(const wchar_t *title, int timeoutMs)
{
    return WaitTop(L"#32770", title, timeoutMs);
}

// Appends each non-empty static text to the string behind param, parted by line breaks: "Not
// saved" and "Try again?" become "Not saved\nTry again?". A static without text, as an icon may
// be, adds no blank line. Returning TRUE keeps the enumeration going.
static BOOL CALLBACK CollectStaticText(HWND child, LPARAM param)
{
    wchar_t cls[32];
    GetClassNameW(child, cls, 32);
    if (lstrcmpiW(cls, L"Static") == 0) {
        std::wstring text = WindowText(child);
        if (!text.empty()) {
            auto *all = reinterpret_cast<std::wstring *>(param);
            if (!all->empty())
                *all += L"\n";
            *all += text;
        }
    }
    return TRUE;
}

std::wstring DialogText(HWND dialog)
{
    std::wstring all;
    EnumChildWindows(dialog, CollectStaticText, reinterpret_cast<LPARAM>(&all));
    return all;
}

// The click is posted, not sent, so the caller is not held up if the button's handler opens
// another dialog or runs for long. The dialog may still be open on return.
void PressDialogButton(HWND dialog, int id)
{
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// Text beyond 1023 characters is cut, and a window that does not answer within the timeout gives
// an empty string, the same as a window without text.
std::wstring WindowText(HWND hwnd)
{
    wchar_t text[1024];
    text[0] = 0;
    // WM_GETTEXT with a timeout, so a hung window does not hang the test.
    DWORD_PTR ignored;
    if (!SendMessageTimeoutW(hwnd, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000,
                             &ignored))
        text[0] = 0;
    return text;
}

RECT WindowRect(HWND hwnd)
{
    RECT r = {};
    GetWindowRect(hwnd, &r);
    return r;
}

// Gives the client area in screen coordinates, unlike GetClientRect, whose corner is at 0, 0. Use
// ClientSize when the size alone is wanted.
RECT ClientRect(HWND hwnd)
{
    RECT r = {};
    GetClientRect(hwnd, &r);
    POINT tl = {r.left, r.top};
    POINT br = {r.right, r.bottom};
    ClientToScreen(hwnd, &tl);
    ClientToScreen(hwnd, &br);
    return {tl.x, tl.y, br.x, br.y};
}

// Builds the lParam a real key message carries: repeat count 1, the scan code from bit 16, and for
// a release the previous-state and transition bits. Return, scan code 0x1C, gives 0x1C0001 when
// pressed.
static LPARAM KeyLParam(UINT vk, bool up)
{
    UINT scan = MapVirtualKeyW(vk, MAPVK_VK_TO_VSC);
    LPARAM l = 1 | (static_cast<LPARAM>(scan) << 16);
    if (up)
        l |= (1u << 30) | (1u << 31);
    return l;
}

// Posts the messages straight to the window, past the input system: no focus is needed, but
// GetKeyState does not see the key as held. Use RealKey where a modifier or the focus matters.
void PostKey(HWND hwnd, UINT vk)
{
    PostMessageW(hwnd, WM_KEYDOWN, vk, KeyLParam(vk, false));
    PostMessageW(hwnd, WM_KEYUP, vk, KeyLParam(vk, true));
}

// Despite the name, the characters are posted, in order, and may not have been handled on return.
void SendChars(HWND hwnd, const std::wstring &text)
{
    for (wchar_t c : text)
        PostMessageW(hwnd, WM_CHAR, c, 1);
}

void PostCommand(HWND hwnd, int id)
{
    PostMessageW(hwnd, WM_COMMAND, static_cast<WPARAM>(id), 0);
}

void ClickClient(HWND hwnd, int x, int y, UINT downMsg, WPARAM keys)
{
    LPARAM pos = MAKELPARAM(x, y);
    PostMessageW(hwnd, downMsg, keys, pos);
    // A message other than the three button presses, a double click for instance, is posted
    // without a release after it.
    UINT upMsg = downMsg == WM_LBUTTONDOWN   ? WM_LBUTTONUP
                 : downMsg == WM_RBUTTONDOWN ? WM_RBUTTONUP
                 : downMsg == WM_MBUTTONDOWN ? WM_MBUTTONUP
                                             : 0;
    if (upMsg != 0)
        PostMessageW(hwnd, upMsg, 0, pos);
}

// Runs fn on the framework thread that owns hwnd (worker or main thread),
// else on the calling thread.
static void OnThreadOf(HWND hwnd, const std::function<void()> &fn)
{
    DWORD thread = GetWindowThreadProcessId(hwnd, nullptr);
    // The agent window is checked here so that an early call falls through to the calling thread
    // instead of failing in OnWorker.
    if (thread == App.workerThreadId && agentWindow != nullptr)
        OnWorker(fn);
    else if (thread == GetWindowThreadProcessId(App.controlWindow, nullptr) && mainAgentWindow != nullptr)
        OnMain(fn);
    else
        fn();
}

// Both framework threads take the messages waiting for them, among them the
// focus events their windows have had from the X server so far.
// A thread busy elsewhere is not waited for long; the no-op lives as long
// as the process, so a late delivery still finds it.
static void LetFrameworkThreadsCatchUp()
{
    static const std::function<void()> nothing = [] {};
    for (HWND agent : {agentWindow, mainAgentWindow}) {
        DWORD_PTR ignored = 0;
        if (agent != nullptr)
            SendMessageTimeoutW(agent, WM_RUN_SYNC, 0, reinterpret_cast<LPARAM>(&nothing), SMTO_NORMAL, 2000,
                                &ignored);
    }
}

// Foreground changes travel through the X server, where the focus event of
// an earlier change can overtake a later one and take the foreground away
// again: the request is repeated until the window is in front and stays
// there once both framework threads have taken their pending focus events.
bool Activate(HWND hwnd)
{
    if (hwnd == nullptr)
        return false;
    for (int attempt = 0; attempt < 10; attempt++) {
        OnThreadOf(hwnd, [hwnd] { SetForegroundWindow(hwnd); });
        if (!WaitFor([&] { return GetForegroundWindow() == hwnd; }, 1000))
            continue;
        LetFrameworkThreadsCatchUp();
        if (GetForegroundWindow() == hwnd)
            return true;
    }
    return false;
}

// Tells whether bringForward puts window in front. The control window is activated first, so that
// a window already in front does not pass by itself; for the same reason window must not be the
// control window. bringForward may run up to three times.
bool BringsToForeground(HWND window, const std::function<void()> &bringForward)
{
    for (int attempt = 0; attempt < 3; attempt++) {
        if (!Activate(ControlWindow()))
            continue;
        bringForward();
        if (WaitFor([&] { return GetForegroundWindow() == window; }, 2000))
            return true;
    }
    return false;
}

static void BringForward(HWND hwnd)
{
    Activate(hwnd);
}

static INPUT KeyInput(UINT vk, bool up)
{
    INPUT in = {};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = static_cast<WORD>(vk);
    in.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return in;
}

// The key of RealKey with a modifier, watched on the window's thread as that
// thread takes it from its queue (where the window procedure's GetKeyState
// will see the same state): whether it came with the modifier held, and
// whether its release has come too.
struct ModifiedKeyWatch {
    // Plain values, since RealKey sets them before it installs the hook and leaves them alone
    // while the hook is in place. The flags below are atomic because the hook sets them on the
    // window's thread while RealKey polls them on its own.
    UINT vk = 0, modifier = 0;
    std::atomic<int> withModifier{0}, withoutModifier{0}, released{0};
};
// The hook procedure has no parameter for data of its own, so the watch is global and only one
// RealKey with a modifier can run at a time.
static ModifiedKeyWatch keyWatch;

// A key that came without its modifier is kept from the window, its release
// too: the window never takes the plain key.
static LRESULT CALLBACK WatchModifiedKey(int code, WPARAM wParam, LPARAM lParam)
{
    // HC_ACTION means the message is being removed from the queue. A mere peek comes with another
    // code and must not be counted as the key's arrival.
    if (code == HC_ACTION && wParam == keyWatch.vk) {
        // Bit 31 of lParam is the transition state, set when the key is being released.
        if (lParam & 0x80000000) {
            keyWatch.released.store(1);
        } else if (GetKeyState(keyWatch.modifier) < 0) {
            keyWatch.withModifier.store(1);
        } else {
            keyWatch.withoutModifier.store(1);
        }
        // Returning 1 discards the message. Both the press and the release of a stroke that lost
        // its modifier end here: a Ctrl+C that arrives as a plain C reaches the window neither as
        // C down nor as C up.
        if (keyWatch.withoutModifier.load() && !keyWatch.withModifier.load())
            return 1;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Presses the modifier, presses and releases the key, then releases the modifier. That is four
// events, or two when modifier is 0. One SendInput call inserts them together, so other injected
// input cannot fall between them.
static void SendKeyStroke(UINT vk, UINT modifier)
{
    INPUT seq[4];
    int n = 0;
    if (modifier != 0)
        seq[n++] = KeyInput(modifier, false);
    seq[n++] = KeyInput(vk, false);
    seq[n++] = KeyInput(vk, true);
    if (modifier != 0)
        seq[n++] = KeyInput(modifier, true);
    SendInput(n, seq, sizeof(INPUT));
}

// Wine may resynchronise its key state with the X server's keyboard (which
// never saw the injected modifier) when a focus or pointer event comes from
// the X server, between the modifier and the key: such a stroke is kept
// from the window and sent again.
void RealKey(HWND hwnd, UINT vk, UINT modifier)
{
    BringForward(hwnd);
    // A plain key has no modifier to lose, so it is sent once and not watched. The call returns
    // without waiting for the window to take it.
    if (modifier == 0) {
        SendKeyStroke(vk, 0);
        return;
    }
    keyWatch.vk = vk;
    keyWatch.modifier = modifier;
    HHOOK hook = SetWindowsHookExW(WH_KEYBOARD, WatchModifiedKey, nullptr, GetWindowThreadProcessId(hwnd, nullptr));
    for (int attempt = 0; attempt < 5; attempt++) {
        keyWatch.withModifier.store(0);
        keyWatch.withoutModifier.store(0);
        keyWatch.released.store(0);
        SendKeyStroke(vk, modifier);
        // Without the hook nobody can tell how the key arrived, so the stroke is sent once and not
        // repeated.
        if (hook == nullptr)
            return;
        // Until the window has taken the key, or it and its release were
        // kept from the window (the release of a key taken may go elsewhere,
        // to the window that has the focus once the key has closed its own).
        WaitFor([] {
            return keyWatch.withModifier.load() || (keyWatch.withoutModifier.load() && keyWatch.released.load());
        });
        // Send again only when the key is known to have come without its modifier. If nothing was
        // seen before the timeout, the stroke may still be on its way, and a second one could act
        // twice.
        if (!keyWatch.withoutModifier.load() || keyWatch.withModifier.load())
            break;
    }
    if (hook != nullptr)
        UnhookWindowsHookEx(hook);
}

// Injects the key change and waits until the thread of seenBy, or the worker for nullptr, sees it.
// GetKeyState follows the input a thread has taken from its queue, so it has to be read on that
// thread. A change not seen within 500 ms is sent again, five times at most.
bool SetRealKeyState(UINT vk, bool down, HWND seenBy)
{
    INPUT in = KeyInput(vk, !down);
    for (int attempt = 0; attempt < 5; attempt++) {
        SendInput(1, &in, sizeof in);
        bool seen = WaitFor([&] {
            bool held = false;
            auto read = [&] { held = GetKeyState(vk) < 0; };
            if (seenBy != nullptr)
                OnThreadOf(seenBy, read);
            else
                OnWorker(read);
            return held == down;
        }, 500);
        if (seen)
            return true;
    }
    return false;
}

// Runs action with vk held and reports whether it was still held afterwards. If the key was lost
// meanwhile, action runs again, up to five times, so it must bear repetition.
bool WithRealKeyHeld(UINT vk, HWND hwnd, const std::function<void()> &action)
{
    bool heldThroughout = false;
    for (int attempt = 0; attempt < 5 && !heldThroughout; attempt++) {
        if (!SetRealKeyState(vk, true, hwnd))
            continue;
        action();
        OnThreadOf(hwnd, [&] { heldThroughout = GetKeyState(vk) < 0; });
    }
    // The release stands first in the expression so that it happens whatever the attempts gave;
    // with the operands swapped, a failed attempt would leave the key down for the tests that
    // follow.
    return SetRealKeyState(vk, false, hwnd) && heldThroughout;
}

// Uses Shift as a marker behind the input already injected: when the window's thread has seen it
// go down and up, it has taken what came before. The window sees the extra Shift too.
bool WaitRealInputHandled(HWND hwnd)
{
    return SetRealKeyState(VK_SHIFT, true, hwnd) && SetRealKeyState(VK_SHIFT, false, hwnd);
}

// Sends each character as a Unicode key press and release, with the character in wScan and no
// virtual key, so the text does not depend on the keyboard layout.
void RealText(HWND hwnd, const std::wstring &text)
{
    BringForward(hwnd);
    for (wchar_t c : text) {
        INPUT seq[2] = {};
        for (int i = 0; i < 2; i++) {
            seq[i].type = INPUT_KEYBOARD;
            seq[i].ki.wScan = c;
            seq[i].ki.dwFlags = KEYEVENTF_UNICODE | (i ? KEYEVENTF_KEYUP : 0);
        }
        SendInput(2, seq, sizeof(INPUT));
    }
}

void SendMouse(DWORD flags, int x, int y)
{
    INPUT in = {};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = flags;
    if (flags & MOUSEEVENTF_ABSOLUTE) {
        int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
        // Absolute positions run over 65536 steps per screen axis, and rounding up makes the way
        // back land on the same pixel. With cx = 1920, x = 100 gives 3414, and 3414 * 1920 / 65536
        // is 100; rounding down would give 3413 and pixel 99.
        in.mi.dx = (x * 65536 + cx - 1) / cx;
        in.mi.dy = (y * 65536 + cy - 1) / cy;
    }
    SendInput(1, &in, sizeof in);
}

// x and y are client coordinates of hwnd, which may be a child: its root window is brought to the
// front and the point is converted to the screen.
void RealClick(HWND hwnd, int x, int y, bool right)
{
    BringForward(GetAncestor(hwnd, GA_ROOT));
    POINT p = {x, y};
    ClientToScreen(hwnd, &p);
    // Every event carries its own position, so a click never lands where an
    // earlier pointer move left the cursor.
    SendMouse(kAt, p.x, p.y);
    SendMouse(kAt | (right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN), p.x, p.y);
    SendMouse(kAt | (right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP), p.x, p.y);
}

// from and to are screen points, unlike RealClick's client coordinates. The pointer moves in eight
// equal steps, so the window gets moves while the button is down: from x = 10 to 50 it passes 15,
// 20, 25 and so on, and the eighth step is exactly to.
void RealDrag(HWND hwnd, POINT from, POINT to)
{
    BringForward(hwnd);
    SendMouse(kAt, from.x, from.y);
    SendMouse(kAt | MOUSEEVENTF_LEFTDOWN, from.x, from.y);
    const int steps = 8;
    for (int step = 1; step <= steps; step++) {
        SendMouse(kAt, from.x + (to.x - from.x) * step / steps, from.y + (to.y - from.y) * step / steps);
        Sleep(10);  // input pacing, not a wait for a result
    }
    SendMouse(kAt | MOUSEEVENTF_LEFTUP, to.x, to.y);
    if (!WaitRealInputHandled(hwnd))
        ADD_FAILURE() << "the drag's input was never taken by the window's thread";
}

// ---- Screenshots through GDI+ (the framework has started it) --------------

extern "C" {
typedef struct GpBitmapOpaque GpBitmap;
int WINAPI GdipCreateBitmapFromHBITMAP(HBITMAP, HPALETTE, GpBitmap **);
int WINAPI GdipSaveImageToFile(GpBitmap *, const WCHAR *, const CLSID *, const void *);
int WINAPI GdipDisposeImage(GpBitmap *);
}
static const CLSID pngEncoder = {0x557CF406, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};

// Saves a window, or the whole screen for nullptr, as a PNG file. The pixels are copied from the
// screen, so whatever covers the window is in the picture as well.
bool SaveScreenshot(HWND hwnd, const std::wstring &path)
{
    RECT r;
    if (hwnd != nullptr)
        GetWindowRect(hwnd, &r);
    else
        r = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0)
        return false;
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, w, h);
    HGDIOBJ old = SelectObject(mem, bmp);
    BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    // GDI+ must not be given a bitmap that is still selected into a device context, so it is taken
    // out before the conversion.
    SelectObject(mem, old);
    GpBitmap *image = nullptr;
    bool ok = GdipCreateBitmapFromHBITMAP(bmp, nullptr, &image) == 0 &&
              GdipSaveImageToFile(image, path.c_str(), &pngEncoder, nullptr) == 0;
    if (image != nullptr)
        GdipDisposeImage(image);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    return ok;
}

// Tries the clipboard once and returns false when another window has it open; PutClipboardData
// waits instead.
bool SetClipboardUnicode(const std::wstring &text)
{
    if (!OpenClipboard(nullptr))
        return false;
    EmptyClipboard();
    // The terminator is counted, as the format requires: "ab" takes 3 characters, 6 bytes.
    size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, bytes);
    bool ok = false;
    if (mem != nullptr) {
        memcpy(GlobalLock(mem), text.c_str(), bytes);
        GlobalUnlock(mem);
        ok = SetClipboardData(CF_UNICODETEXT, mem) != nullptr;
        // After a successful SetClipboardData the system owns the block, so it is freed here only
        // on failure.
        if (!ok)
            GlobalFree(mem);
    }
    CloseClipboard();
    return ok;
}

// Puts the bytes on the clipboard exactly as given. For a text format the caller counts the
// terminator in size, as SetClipboardAnsi does.
bool PutClipboardData(UINT format, const void *data, size_t size)
{
    if (!WaitFor([] { return OpenClipboard(nullptr) != FALSE; }))
        return false;
    EmptyClipboard();
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
    bool ok = false;
    if (memory != nullptr) {
        if (size > 0)
            memcpy(GlobalLock(memory), data, size);
        GlobalUnlock(memory);
        ok = SetClipboardData(format, memory) != nullptr;
        if (!ok)
            GlobalFree(memory);
    }
    CloseClipboard();
    return ok;
}

// ---- Popup menus --------------------------------------------------------

std::vector<MenuEntry> ReadMenuItems(HMENU menu)
{
    std::vector<MenuEntry> items;
    int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; i++) {
        MENUITEMINFOW info = {};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STATE | MIIM_STRING | MIIM_SUBMENU;
        // Asked once without a buffer for the text's length, so no text is cut.
        GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info);
        // One more than the reported length, for the terminator; an entry without text still gets
        // a one-character buffer and gives an empty label.
        std::vector<wchar_t> text(info.cch + 1, L'\0');
        info.dwTypeData = text.data();
        info.cch = static_cast<UINT>(text.size());
        GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info);
        items.push_back({text.data(), info.wID, info.fState, info.fType, info.hSubMenu});
    }
    return items;
}

bool IsSeparator(const MenuEntry &item)
{
    return (item.type & MFT_SEPARATOR) != 0;
}

// Finds a visible popup menu window whose menu is not in skip, and stores the menu through the
// pointer when one is given. If several qualify, the last one met is returned. When none does,
// *menu is left as it was, so callers start it at nullptr.
HWND ShownMenuWindow(HMENU *menu, const std::vector<HMENU> &skip)
{
    HWND found = nullptr;
    HWND w = nullptr;
    while ((w = FindWindowExW(nullptr, w, L"#32768", nullptr)) != nullptr) {
        if (!IsWindowVisible(w))
            continue;
        HMENU m = reinterpret_cast<HMENU>(SendMessageW(w, MN_GETHMENU, 0, 0));
        bool skipped = false;
        for (HMENU s : skip)
            skipped = skipped || s == m;
        if (m != nullptr && !skipped) {
            found = w;
            if (menu != nullptr)
                *menu = m;
        }
    }
    return found;
}

// ---- Processes ----------------------------------------------------------

std::string CurrentDirectory()
{
    char dir[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, dir);
    return dir;
}

// Turns each byte into the character of the same number, without a code page: 0xE9 becomes U+00E9,
// and a UTF-8 sequence would come out as several characters. The unsigned loop variable matters,
// since a negative char would widen to 0xFFE9.
std::wstring Widen(const std::string &s)
{
    std::wstring w;
    for (unsigned char c : s)
        w += static_cast<wchar_t>(c);
    return w;
}

// Build paths are Unix paths; Wine sees the Unix root as drive Z:.
static std::string UnixToWindowsPath(const std::string &unixPath)
{
    // A path that does not start with a slash is returned unchanged; "/src/data" becomes
    // "Z:\src\data".
    if (unixPath.empty() || unixPath[0] != '/')
        return unixPath;
    std::string p = "Z:" + unixPath;
    for (char &c : p)
        if (c == '/')
            c = '\\';
    return p;
}

std::wstring TestProgramPath()
{
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

std::wstring ZulkanExePath()
{
    return Widen(UnixToWindowsPath(ZUL_EXE_PATH));
}

std::string TestDataPath(const char *name)
{
    return UnixToWindowsPath(std::string(ZUL_TESTDATA) + "/" + name);
}

// Returns the process handle, which the caller must close, or nullptr when the start failed. The
// program path is quoted because it may hold spaces, while args is appended as it stands, so the
// caller quotes within it.
HANDLE StartProcess(const std::wstring &exe, const std::wstring &args)
{
    std::wstring cmd = L"\"" + exe + L"\"";
    if (!args.empty())
        cmd += L" " + args;
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    // CreateProcessW may write into its command line, hence the pointer into the string's own
    // buffer and not c_str().
    if (!CreateProcessW(exe.c_str(), &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return nullptr;
    CloseHandle(pi.hThread);
    return pi.hProcess;
}

// Returns STILL_ACTIVE when the process has not ended in time. The handle stays open for the
// caller.
DWORD WaitExit(HANDLE process, int timeoutMs)
{
    if (WaitForSingleObject(process, static_cast<DWORD>(timeoutMs)) != WAIT_OBJECT_0)
        return STILL_ACTIVE;
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(process, &code);
    return code;
}

// The map is a local static so that it is built on first use. ChildRegistration objects created
// during static initialisation of other source files then find it ready, in whatever order those
// files are initialised.
static std::map<std::string, int (*)()> &Children()
{
    static std::map<std::string, int (*)()> children;
    return children;
}

ChildRegistration::ChildRegistration(const char *name, int (*fn)())
{
    Children()[name] = fn;
}

// Lets the test program serve as its own child process: with --zul-child=name it runs the function
// registered under name and returns its code, or 99 for an unknown name. *ran tells main whether
// to stop there, as a return of 0 alone could also mean that no child was asked for.
int RunChildIfAsked(int argc, wchar_t **argv, bool *ran)
{
    *ran = false;
    const std::wstring prefix = L"--zul-child=";
    for (int i = 1; i < argc; i++) {
        std::wstring arg = argv[i];
        if (arg.compare(0, prefix.size(), prefix) != 0)
            continue;
        std::string name;
        for (wchar_t c : arg.substr(prefix.size()))
            name += static_cast<char>(c);
        auto it = Children().find(name);
        *ran = true;
        return it == Children().end() ? 99 : it->second();
    }
    return 0;
}

// ---- Worker, main thread, status line -------------------------------------

int OnWorkerResult(const std::function<int()> &fn)
{
    // Stays -99 when fn did not run, so a missing worker shows up as an odd result in the caller's
    // check.
    int result = -99;
    OnWorker([&] { result = fn(); });
    return result;
}

bool MainQueueDrained()
{
    auto reached = std::make_shared<std::atomic<int>>(0);
    OnMainAsync([reached] { reached->store(1); });
    return WaitFor([&] { return reached->load() == 1; });
}

SIZE ClientSize(HWND hwnd)
{
    RECT r = {};
    GetClientRect(hwnd, &r);
    return {r.right - r.left, r.bottom - r.top};
}

std::string StatusText()
{
    wchar_t text[128] = {};
    GetWindowTextW(App.statusLine, text, 128);
    char ansi[128];
    WideToAnsi(text, ansi, sizeof ansi);
    std::string s = ansi;
    // Blanks on both sides are trimmed: "  Ready  " has first = 2 and last = 6, which gives the 5
    // characters "Ready". A line of blanks alone has no first and gives an empty string.
    size_t first = s.find_first_not_of(' ');
    size_t last = s.find_last_not_of(' ');
    return first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
}

// The text is read before OK is pressed, because the box is gone afterwards. Waiting for it to
// close keeps a later wait for the same title from finding this box again.
std::wstring AnswerBox(const wchar_t *title)
{
    HWND box = WaitDialog(title);
    if (box == nullptr)
        return L"(no box)";
    std::wstring text = DialogText(box);
    PressDialogButton(box, IDOK);
    WaitFor([&] { return !IsWindow(box); });
    return text;
}

// ---- Clipboard ----------------------------------------------------------------

bool SetClipboardAnsi(const std::string &text)
{
    return PutClipboardData(CF_TEXT, text.c_str(), text.size() + 1);
}

// Returns the clipboard's CF_TEXT, which the system also derives from Unicode text. present tells
// an empty text from no text at all. The handle belongs to the clipboard, so the text is copied
// before closing and the block is not freed.
std::string ClipboardText(bool *present)
{
    std::string text;
    bool got = false;
    // The worker may hold the clipboard for a moment.
    if (!WaitFor([] { return OpenClipboard(nullptr) != FALSE; }, 3000)) {
        ADD_FAILURE() << "the clipboard stayed busy";
        return text;
    }
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
        if (const char *p = static_cast<const char *>(GlobalLock(data))) {
            // Up to the terminator, within the block even when it has none.
            text.assign(p, strnlen(p, GlobalSize(data)));
            got = true;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    if (present != nullptr)
        *present = got;
    return text;
}

bool EmptyTheClipboard()
{
    if (!WaitFor([] { return OpenClipboard(nullptr) != 0; }))
        return false;
    EmptyClipboard();
    CloseClipboard();
    return true;
}

// ---- Popup menus, chosen and closed ---------------------------------------------

HMENU WaitMenuShown(const std::vector<HMENU> &skip)
{
    HMENU menu = nullptr;
    WaitFor([&] { return ShownMenuWindow(&menu, skip) != nullptr; });
    return menu;
}

bool WaitNoMenuShown()
{
    return WaitFor([] { return ShownMenuWindow() == nullptr; });
}

bool DismissMenu()
{
    // With no menu shown there is nothing to dismiss, and that counts as success.
    HWND shown = ShownMenuWindow();
    if (shown == nullptr)
        return true;
    // EndMenu ends the menu of the calling thread: the main thread's for the
    // control window's menu, the worker's for every other.
    if (GetWindowThreadProcessId(shown, nullptr) == GetWindowThreadProcessId(ControlWindow(), nullptr))
        OnMain([] { EndMenu(); });
    else
        OnWorker([] { EndMenu(); });
    return WaitNoMenuShown();
}

// Each Escape closes one menu level, hence the repeats for open submenus. The first Escape is sent
// without looking for a menu, so with none open it goes to whatever window has the focus.
bool CloseShownMenus()
{
    for (int attempt = 0; attempt < 5; attempt++) {
        INPUT keys[2] = {};
        for (int i = 0; i < 2; i++) {
            keys[i].type = INPUT_KEYBOARD;
            keys[i].ki.wVk = VK_ESCAPE;
            keys[i].ki.dwFlags = i ? KEYEVENTF_KEYUP : 0;
        }
        SendInput(2, keys, sizeof(INPUT));
        if (WaitNoMenuShown())
            return true;
    }
    return false;
}

int HighlightedPosition(HMENU menu)
{
    for (int i = 0, n = GetMenuItemCount(menu); i < n; i++) {
        MENUITEMINFOW info = {};
        info.cbSize = sizeof info;
        info.fMask = MIIM_STATE;
        if (GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info) && (info.fState & MFS_HILITE))
            return i;
    }
    return -1;
}

// Gives a highlight that is just moving up to 200 ms to reappear. A result of -1 then means that
// no item is highlighted.
int SettledHighlight(HMENU menu)
{
    int now = -1;
    WaitFor([&] { return (now = HighlightedPosition(menu)) >= 0; }, 200);
    return now;
}

bool ClickMenuItem(HMENU menu, int pos)
{
    // With nullptr as the window, the rectangle of a popup menu's item comes in screen
    // coordinates, which is what SendMouse takes.
    RECT r;
    if (!GetMenuItemRect(nullptr, menu, pos, &r))
        return false;
    int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
    bool highlighted = false;
    for (int attempt = 0; attempt < 5 && !highlighted; attempt++) {
        // The retries alternate between y and y + 1, so that each one really moves the pointer; a
        // move to the place where it already stands might bring the menu no message.
        SendMouse(kAt, x, y + (attempt % 2));
        highlighted = WaitFor([&] { return HighlightedPosition(menu) == pos; }, 1000);
    }
    if (!highlighted)
        return false;
    // These events carry no position and act where the pointer is, which the highlight has just
    // shown to be the wanted item.
    SendMouse(MOUSEEVENTF_LEFTDOWN);
    SendMouse(MOUSEEVENTF_LEFTUP);
    return true;
}

// Clicks through nested menus by zero-based positions, separators counted: {2, 0} clicks the third
// item, waits for its submenu and clicks the first item there. Success means that all menus have
// closed after the last click.
bool ChooseMenuPath(HMENU menu, const std::vector<int> &positions)
{
    std::vector<HMENU> open = {menu};
    for (size_t i = 0; i < positions.size(); i++) {
        HMENU current = open.back();
        if (!ClickMenuItem(current, positions[i]))
            return false;
        if (i + 1 == positions.size())
            break;
        HMENU sub = GetSubMenu(current, positions[i]);
        // The menus already open are passed as the ones to skip, so the lookup reports the new
        // one, and that must be the submenu of the item just clicked.
        if (sub == nullptr || !WaitFor([&] { HMENU m = nullptr; return ShownMenuWindow(&m, open) != nullptr && m == sub; }))
            return false;
        open.push_back(sub);
    }
    return WaitNoMenuShown();
}

// A failed attempt may leave menus open, so they are dismissed before open is called again. open
// must therefore be able to bring up the menu up to three times.
bool ChooseFromOpenedMenu(const std::function<HMENU()> &open, const std::vector<int> &positions)
{
    for (int attempt = 0; attempt < 3; attempt++) {
        HMENU menu = open();
        if (menu != nullptr && ChooseMenuPath(menu, positions))
            return true;
        DismissMenu();
    }
    return false;
}

// Chooses the item with this id by keyboard: Down until it is highlighted, then Return. owner must
// be a window of the menu's thread. The menu must already be shown, as this does not wait for it.
bool ChooseShown(HWND owner, UINT id)
{
    HMENU menu = nullptr;
    if (ShownMenuWindow(&menu) == nullptr)
        return false;
    int target = -1;
    for (int i = 0, n = GetMenuItemCount(menu); i < n; i++)
        if (GetMenuItemID(menu, i) == id)
            target = i;
    if (target < 0)
        return false;
    // Down wraps from the last item to the first, so an item above the highlight is reached as
    // well. The bound of 64 ends the loop for an item the highlight cannot reach.
    for (int step = 0; step < 64 && SettledHighlight(menu) != target; step++) {
        int before = SettledHighlight(menu);
        PostKey(owner, VK_DOWN);
        // A move shows no highlight for a moment between the two items.
        WaitFor([&] {
            int now = HighlightedPosition(menu);
            return now != before && now >= 0;
        }, 3000);
    }
    // Return is held back unless the highlight is on the target, so a failed search does not
    // trigger another command.
    if (SettledHighlight(menu) != target)
        return false;
    PostKey(owner, VK_RETURN);
    return WaitNoMenuShown();
}

bool ChooseFirstMenuItem(HWND owner)
{
    if (!WaitFor([] { return ShownMenuWindow() != nullptr; }))
        return false;
    // The menu's own loop reads its thread's queue; keys posted to any of
    // the thread's windows reach it.
    PostKey(owner, VK_DOWN);
    PostKey(owner, VK_RETURN);
    return WaitNoMenuShown();
}

std::ostream &operator<<(std::ostream &os, const MenuItem &m)
{
    return os << "{" << m.label << ", " << m.id << (m.checked ? ", checked" : "") << (m.grey ? ", grey" : "") << "}";
}

std::vector<MenuItem> ReadMenu(HMENU menu, std::vector<HMENU> *submenus)
{
    std::vector<MenuItem> items;
    for (const MenuEntry &entry : ReadMenuItems(menu)) {
        char ansi[256];
        WideToAnsi(entry.text.c_str(), ansi, sizeof ansi);
        bool separator = IsSeparator(entry);
        MenuItem item;
        item.label = separator ? "-" : ansi;
        // Separators and items that open a submenu get id 0, so that tests compare just the ids of
        // real commands.
        item.id = entry.submenu != nullptr || separator ? 0 : static_cast<int>(entry.id);
        item.checked = (entry.state & MFS_CHECKED) != 0;
        item.grey = (entry.state & MFS_GRAYED) != 0;
        items.push_back(item);
        // One entry is added per item, nullptr where there is no submenu, so with a vector that
        // starts empty the indexes match those of the items.
        if (submenus != nullptr)
            submenus->push_back(entry.submenu);
    }
    return items;
}

// ---- Typing into the line input -------------------------------------------------

bool TypeLine(const std::wstring &line, int slot)
{
    // LineInputMark holds the slot number plus one while a line is being read and 0 otherwise:
    // slot 0 shows as 1. Typing before the input is open could lose the characters, hence the
    // wait.
    if (!WaitFor([slot] { return LineInputMark.load() == slot + 1; }))
        return false;
    SendChars(ZUL_TextSlots[slot].hwnd, line + L"\r");
    return WaitFor([] { return LineInputMark.load() == 0; });
}

// Answers several prompts in turn, and adds the column of each to cells. The mark may look the
// same from one prompt to the next, so a new prompt is recognised by its cursor row: successive
// prompts must stand on different rows.
bool AnswerPrompts(const std::vector<std::wstring> &answers, std::vector<int> *cells)
{
    int previousRow = -1;
    for (const std::wstring &a : answers) {
        int slot = -1, column = -1, row = -1;
        auto atPrompt = [&] {
            int mark = LineInputMark.load();
            if (mark == 0)
                return false;
            slot = mark - 1;
            OnWorker([&] {
                const TextSlot &s = ZUL_TextSlots[slot];
                // The cursor is kept in pixels horizontally: cursorX = 56 with cells 8 wide is
                // column 7. Without a cell width the column is -1.
                column = s.cellWidth > 0 ? s.cursorX / s.cellWidth : -1;
                row = s.cursorY;
            });
            // The mark is read again after the cursor, so a position fetched while one input ended
            // and another began is not taken for the prompt's.
            return LineInputMark.load() == mark && row != previousRow;
        };
        if (!WaitFor(atPrompt))
            return false;
        if (cells != nullptr)
            cells->push_back(column);
        previousRow = row;
        SendChars(ZUL_TextSlots[slot].hwnd, a + L"\r");
    }
    // The last answer counts as taken when no input is open any more, or when the cursor has left
    // its row, as it does if the program goes on to a further prompt.
    return WaitFor([&] {
        if (LineInputMark.load() == 0)
            return true;
        int row = -1;
        OnWorker([&] { row = ZUL_TextSlots[LineInputMark.load() > 0 ? LineInputMark.load() - 1 : 0].cursorY; });
        return row != previousRow;
    });
}

bool AnswerPrompt(const std::wstring &answer, int *promptCells)
{
    std::vector<int> cells;
    bool answered = AnswerPrompts({answer}, &cells);
    // -1 tells that no prompt appeared.
    if (promptCells != nullptr)
        *promptCells = cells.empty() ? -1 : cells[0];
    return answered;
}

// ---- Files ------------------------------------------------------------------------

HDROP MakeDrop(const std::vector<std::wstring> &files)
{
    // Starts at 1 for the closing zero: the single path "a.png" needs 1 + 5 + 1 = 7 characters.
    size_t chars = 1;
    for (const std::wstring &f : files)
        chars += f.size() + 1;
    // GHND also clears the block, so the header fields not set below, the drop point among them,
    // are zero.
    HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + chars * sizeof(wchar_t));
    DROPFILES *drop = static_cast<DROPFILES *>(GlobalLock(memory));
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    wchar_t *p = reinterpret_cast<wchar_t *>(drop + 1);
    for (const std::wstring &f : files) {
        memcpy(p, f.c_str(), (f.size() + 1) * sizeof(wchar_t));
        p += f.size() + 1;
    }
    *p = 0;
    GlobalUnlock(memory);
    return static_cast<HDROP>(memory);
}

// A folder of that name does not count as a file.
bool FileExists(const std::string &path)
{
    DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

std::string ReadFileText(const std::string &path, bool *exists)
{
    std::string bytes;
    // Binary mode keeps line ends and Ctrl+Z as they are in the file, so tests can compare exact
    // bytes.
    FILE *f = fopen(path.c_str(), "rb");
    if (exists != nullptr)
        *exists = f != nullptr;
    if (f == nullptr)
        return bytes;
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, f)) > 0)
        bytes.append(chunk, n);
    fclose(f);
    return bytes;
}

// A file that cannot be opened gives an empty vector, just as an empty file does; call
// ReadFileText with exists to tell them apart.
std::vector<unsigned char> ReadFileBytes(const std::string &path)
{
    const std::string bytes = ReadFileText(path);
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

}  // namespace gui
