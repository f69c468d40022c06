// Start-up, the control window and the exit sequence (main thread).
#include "app/app.h"
#include "app/commands.h"
#include "image/image.h"
#include "image/codec.h"
#include "image/files.h"
#include "tools/imagetext.h"
#include "text/text.h"
#include "boxes/boxes.h"
#include <cstdio>

// ---- What the base reaches through AppCalls -------------------------------

static void ListDialogBoxes(HWND out[2])
{
    out[0] = InputBoxWindow();
    out[1] = ButtonBoxWindow();
}

// Images, text windows, the two boxes and the control window, in that order
// (a full snap list leaves out the windows listed last).
static void ListSnapWindows(void (*add)(HWND))
{
    for (int i = 0; i < ZUL_MAX_IMAGES; i++)
        if (ImageSlotUsed(i))
            add(ZUL_ImageSlots[i].hwnd);
    for (int i = 0; i < ZUL_MAX_TEXT_WINDOWS; i++)
        if (ZUL_TextSlots[i].used)
            add(ZUL_TextSlots[i].hwnd);
    add(InputBoxWindow());
    add(ButtonBoxWindow());
    add(App.controlWindow);
}

static void InstallAppCalls()
{
    AppCalls = {ListDialogBoxes, ListSnapWindows, RunCommandConsole, ReportWindowInfo};
}

static const char controlWindowTitle[] = ZUL_VERSION_TEXT;
static const DWORD controlWindowStyle = WS_VISIBLE | WS_CAPTION | WS_THICKFRAME;
// The intro bounce: a fall of 55 pixels with two smaller bounces.
static const int bounceOffsets[28] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, -6, -5, -4, -3,
                                      -2, -1, 1, 2, 3, 4, 5, 6, -3, -2, -1, 1, 2, 3};
static wchar_t controlClassName[11];

// ---- Start-up ------------------------------------------------------------

static void FormatControlClassName(int n, wchar_t *out)
{
    swprintf(out, 11, L"zulkan_mw%d", n);
}

// Lowest instance number not used by a running copy, or -1 when all ten are.
static int ProbeInstanceNumber()
{
    for (int n = 0; n < 10; n++) {
        wchar_t name[11];
        FormatControlClassName(n, name);
        if (FindWindowW(name, nullptr) == nullptr)
            return n;
    }
    return -1;
}

static void ReadStartupDirectories()
{
    wchar_t dir[260];
    DWORD len = GetCurrentDirectoryW(260, dir);
    if (len == 0 || len >= 260)
        dir[0] = 0;
    lstrcpynW(ImageFolders.loadDirW, dir, 260);
    lstrcpynW(ImageFolders.saveDirW, dir, 260);
    lstrcpynW(TextLogs.logDirW, dir, 260);
    size_t n = wcslen(TextLogs.logDirW);
    if ((n == 0 || TextLogs.logDirW[n - 1] != L'\\') && n + 1 < 260) {
        TextLogs.logDirW[n] = L'\\';
        TextLogs.logDirW[n + 1] = 0;
    }
    WideToAnsi(ImageFolders.loadDirW, ImageFolders.loadDirA, 260);
    WideToAnsi(ImageFolders.saveDirW, ImageFolders.saveDirA, 260);
    WideToAnsi(TextLogs.logDirW, TextLogs.logDirA, 260);
}

static void CreateTrueTypeTextFont()
{
    // "ＭＳ ゴシック"
    ImageText.trueTypeFont = CreateFontW(16, 8, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                         OUT_TT_ONLY_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH,
                                         L"\xFF2D\xFF33 \x30B4\x30B7\x30C3\x30AF");
    ImageText.trueTypeColor = 0xFFFFFF;
    ImageText.textCursorX = ImageText.textCursorLeft = ImageText.textCursorY = 0;
}

static bool RegisterOneClass(const wchar_t *name, UINT style, HBRUSH background, WNDPROC proc)
{
    WNDCLASSW wc = {};
    wc.style = style;
    wc.lpfnWndProc = proc;
    wc.hInstance = App.instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = background;
    wc.lpszClassName = name;
    return RegisterClassW(&wc) != 0;
}

static bool RegisterWindowClasses()
{
    HBRUSH face = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    return RegisterOneClass(controlClassName, CS_CLASSDC, face, ControlWindowProc) &&
           RegisterOneClass(ZUL_CLASS_IMAGE, CS_OWNDC, black, ImageWindowProc) &&
           RegisterOneClass(ZUL_CLASS_TEXT, CS_OWNDC, black, TextWindowProc) &&
           RegisterOneClass(ZUL_CLASS_INPUTBOX, CS_OWNDC | CS_DBLCLKS, face, InputBoxProc) &&
           RegisterOneClass(ZUL_CLASS_BUTTONBOX, CS_OWNDC | CS_DBLCLKS, face, ButtonBoxProc);
}

static void UnregisterWindowClasses()
{
    const wchar_t *names[] = {ZUL_CLASS_BUTTONBOX, ZUL_CLASS_INPUTBOX, ZUL_CLASS_TEXT, ZUL_CLASS_IMAGE,
                              controlClassName};
    for (const wchar_t *name : names)
        UnregisterClassW(name, App.instance);
}

static HMENU BuildMenuBar()
{
    HMENU menu = CreateMenu();
    InsertMenuString(menu, 0, 0, CMD_START, "Start(&S)");
    InsertMenuString(menu, 1, 0, CMD_STOP, "Stop(&C)");
    InsertMenuString(menu, 2, 0, CMD_EXIT, "Exit(&X)");
    return menu;
}

// How far a window whose bottom edge is at `bottom` hangs below the work
// area: some systems report a full-screen height past the screen's bottom.
static int WorkAreaOverhang(int bottom)
{
    RECT work;
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0))
        return 0;
    return bottom > work.bottom ? bottom - work.bottom : 0;
}

static HWND CreateControlWindow()
{
    RECT rc = {0, 0, 240, GetSystemMetrics(SM_CYMENU) + 32};
    AdjustWindowRect(&rc, controlWindowStyle, FALSE);
    int width = rc.right - rc.left;
    int height = rc.bottom - rc.top;
    int x = (GetSystemMetrics(SM_CXFULLSCREEN) - width) / 2;
    int y = GetSystemMetrics(SM_CYFULLSCREEN) + GetSystemMetrics(SM_CYCAPTION) - height - 55;
    y -= WorkAreaOverhang(y + 55 + height);  // where it comes to rest after the bounce
    wchar_t title[256];
    AnsiToWide(controlWindowTitle, title, 256);
    return CreateWindowExW(0, controlClassName, title, controlWindowStyle, x, y, width, height, nullptr,
                           App.menuBar, App.instance, nullptr);
}

static void RunMessageLoop()
{
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

static void ResetProcessState(ZUL_Routine setup, ZUL_Routine mainRoutine, HINSTANCE instance)
{
    App = AppState();
    App.instance = instance;
    App.setupRoutine = setup;
    App.mainRoutine = mainRoutine;
    StartRequest = 0;
    RunActive = 0;
    StopRequest = 0;
    QuitState = 0;
    WorkerEndRequest = 0;
}

int ZUL_Run(HINSTANCE instance, ZUL_Routine setup, ZUL_Routine mainRoutine)
{
    ResetProcessState(setup, mainRoutine, instance);
    InstallAppCalls();
    App.instanceNumber = ProbeInstanceNumber();
    if (App.instanceNumber < 0) {
        MessageBoxW(nullptr, L"Over instance limit!", L"ZULKAN", MB_OK);
        return 1;
    }
    FormatControlClassName(App.instanceNumber, controlClassName);
    CodecStartup();
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    App.msPerTick = 1000.0 / static_cast<double>(frequency.QuadPart);
    InitSnapRectList();
    InitImageSlots();
    InitTextSlots();
    InitInputBox();
    InitButtonBox();
    ReadStartupDirectories();
    CreateTrueTypeTextFont();
    if (!RegisterWindowClasses()) {
        UnregisterWindowClasses();
        return 1;
    }
    App.menuBar = BuildMenuBar();
    HWND control = CreateControlWindow();
    if (control == nullptr)
        return 1;
    ShowColorDepthStatus();
    DragAcceptFiles(control, TRUE);
    UpdateWindow(control);
    RunMessageLoop();
    DeleteObject(ImageText.trueTypeFont);
    if (IsMenu(App.menuBar))
        DestroyMenu(App.menuBar);
    UnregisterWindowClasses();
    // A terminated worker may have died inside the codec; do not wait on it.
    if (!App.workerCutOff)
        CodecShutdown();
    return 0;
}

// ---- Control window creation ---------------------------------------------

static void WaitMilliseconds(unsigned int since, unsigned int ms)
{
    while (MillisecondClock() - since < ms) {
    }
}

static void PlayIntroBounce(HWND hwnd)
{
    unsigned int t = MillisecondClock();
    for (int offset : bounceOffsets) {
        RECT r;
        GetWindowRect(hwnd, &r);
        SetWindowPos(hwnd, nullptr, r.left, r.top + offset, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
        WaitMilliseconds(t, 20);
        t = MillisecondClock();
    }
    WaitMilliseconds(t, 500);
}

static void StartWorkerThread()
{
    App.workerThread = CreateThread(nullptr, 0, WorkerThreadMain, nullptr, 0, &App.workerThreadId);
}

static LRESULT OnCreate(HWND hwnd)
{
    App.controlWindow = hwnd;
    App.statusLine = CreateWindowExW(0, L"STATIC", L"Ready", WS_CHILD | WS_VISIBLE, 0, 6, 234, 20, hwnd,
                                     reinterpret_cast<HMENU>(static_cast<INT_PTR>(ID_STATUS_LINE)),
                                     App.instance, nullptr);
    PlayIntroBounce(hwnd);
    HDC dc = GetDC(hwnd);
    App.colorDepth = GetDeviceCaps(dc, BITSPIXEL);
    ReleaseDC(hwnd, dc);
    StartWorkerThread();
    return 0;
}

// ---- Start, Stop, Exit ---------------------------------------------------

static void OnStart()
{
    if (RunActive.load() == 0)
        StartRequest.store(1);
}

static void OnStop()
{
    StopRequest.store(1);
}

static bool WorkerStillActive()
{
    DWORD code = 0;
    return GetExitCodeThread(App.workerThread, &code) && code == STILL_ACTIVE;
}

// Waits at most ms for the worker to end, answering meanwhile the messages
// it sends to this thread: as it ends it may still change the control
// window (a point input that Exit stopped accepts drops again) and would
// wait for this thread's answer until cut off.  Posted messages stay queued,
// so no command runs during the exit.
static void WaitForWorkerToEnd(unsigned int ms)
{
    unsigned int t0 = MillisecondClock();
    for (;;) {
        unsigned int waited = MillisecondClock() - t0;
        if (!WorkerStillActive() || waited > ms)
            return;
        DWORD woken = MsgWaitForMultipleObjects(1, &App.workerThread, FALSE, ms - waited + 1, QS_SENDMESSAGE);
        MSG msg;
        if (woken == WAIT_OBJECT_0 + 1)
            PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}

// Ends a worker that overstayed the exit.  It is first asked to end itself
// at its next framework call (printing, message dispatching), where it holds
// no lock, ours or the system's: cut off inside a system call it could leave
// one of the system's locks taken for good, and the main thread would hang
// on it.  A worker that makes no such call soon is terminated where it is.
static void EndOverdueWorker()
{
    WorkerEndRequest.store(1);
    WaitForWorkerToEnd(500);
    if (!WorkerStillActive())
        return;
    TerminateThread(App.workerThread, 1);
    WaitForSingleObject(App.workerThread, 1000);
    App.workerCutOff = true;
    AbandonZulLocks();
}

void RunExitSequence()
{
    // Already exiting: also an Exit sent to the control window while its
    // wait answers the messages sent to it.
    if (App.workerThread == nullptr || QuitState.load() != 0)
        return;
    CancelLineInput();
    StopRequest.store(1);
    QuitState.store(1);
    ZUL_CloseLogs();
    WaitForWorkerToEnd(2000);
    if (WorkerStillActive())
        EndOverdueWorker();
    GetExitCodeThread(App.workerThread, &App.workerExitCode);
    int32_t requested = 1;
    QuitState.compare_exchange_strong(requested, 2);
    CloseHandle(App.workerThread);
    App.workerThread = nullptr;
    DestroyWindow(App.controlWindow);
}

// ---- Control window procedure --------------------------------------------

static LRESULT OnKeyDown(HWND hwnd, WPARAM key)
{
    if (ControlKeyHeld()) {
        if (key == 'V')
            PostMessageW(hwnd, WM_COMMAND, CMD_PASTE, 0);
        else if (key == 'W')
            PostMessageW(hwnd, WM_COMMAND, CMD_WINDOW_INFO, 0);
        return 0;
    }
    switch (key) {
    case 'S':
        OnStart();
        break;
    case 'C':
        OnStop();
        break;
    case 'X':
    case VK_ESCAPE:
        RunExitSequence();
        break;
    }
    return 0;
}

static LRESULT OnCommand(HWND hwnd, WPARAM wParam)
{
    switch (LOWORD(wParam)) {
    case CMD_START:
        OnStart();
        break;
    case CMD_STOP:
        OnStop();
        break;
    case CMD_EXIT:
        RunExitSequence();
        break;
    default:
        ControlWindowCommand(hwnd, LOWORD(wParam));
        break;
    }
    return 0;
}

static LRESULT OnSizing(HWND hwnd, RECT *proposed)
{
    GetWindowRect(hwnd, proposed);
    return TRUE;
}

static LRESULT OnDropFiles(HDROP drop)
{
    // Acceptance is switched off during a run; a drop already under way is
    // refused here as well.
    if (RunActive.load() != 0 || ZUL_PointInput.active != 0) {
        DragFinish(drop);
        return 0;
    }
    DropFilesOnControlWindow(drop);
    return 0;
}

// A command or drop is under way until its handler returns, with every
// request it waits for; the worker holds a Start that comes meanwhile until
// then.
static LRESULT OnCommandOrDrop(HWND hwnd, UINT msg, WPARAM wParam)
{
    BeginControlCommand();
    LRESULT result = msg == WM_COMMAND ? OnCommand(hwnd, wParam) : OnDropFiles(reinterpret_cast<HDROP>(wParam));
    EndControlCommand();
    return result;
}

LRESULT CALLBACK ControlWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    LRESULT snapped;
    if (HandleSnapMessage(hwnd, msg, lParam, &snapped))
        return snapped;
    switch (msg) {
    case WM_CREATE:
        return OnCreate(hwnd);
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    case WM_SIZING:
        return OnSizing(hwnd, reinterpret_cast<RECT *>(lParam));
    case WM_KEYDOWN:
        return OnKeyDown(hwnd, wParam);
    case WM_COMMAND:
        return OnCommandOrDrop(hwnd, msg, wParam);
    case WM_RBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
        OnControlWindowRightClick(hwnd);
        return 0;
    case WM_DROPFILES:
        return OnCommandOrDrop(hwnd, msg, wParam);
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}
