// The button box: a grid of push buttons that count their presses until the
// user program reads them.  Digit keys press buttons 0..9; the Start, Stop
// and Exit keys are passed on to the control window.
#include <climits>
#include <cstdio>

#include "boxes/boxes.h"
#include "boxes/boxshared_win.h"
#include "base/base.h"

ButtonBoxState ButtonBox;

HWND ButtonBoxWindow()
{
    return ButtonBox.window;
}

void InitButtonBox()
{
    ButtonBox = ButtonBoxState();
}

static bool IsButtonBoxButton(int button)
{
    return ButtonBox.window != nullptr && button >= 0 && button < ButtonBox.buttonCount;
}

static void CountPress(int button)
{
    if (button >= 0 && button < BUTTON_BOX_MAX_BUTTONS && ButtonBox.pressCounters[button] < INT_MAX)
        ButtonBox.pressCounters[button]++;
}

// ---- Layout ----

static void CreateButtons(HWND box)
{
    for (int i = 0; i < ButtonBox.buttonCount; i++) {
        BoxRect r = ButtonRect(ButtonBox.columns, ButtonBox.buttonWidth, ButtonBox.buttonHeight, i);
        wchar_t label[16];
        swprintf(label, 16, L"%d", i);
        ButtonBox.buttons[i] = CreateWindowExW(0, L"BUTTON", label, WS_CHILD | WS_VISIBLE | BS_MULTILINE, r.x, r.y,
                                               r.width, r.height, box,
                                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(BUTTON_BOX_FIRST_ID + i)),
                                               App.instance, nullptr);
    }
}

static void PlaceButtons()
{
    for (int i = 0; i < ButtonBox.buttonCount; i++) {
        BoxRect r = ButtonRect(ButtonBox.columns, ButtonBox.buttonWidth, ButtonBox.buttonHeight, i);
        SetWindowPos(ButtonBox.buttons[i], nullptr, r.x, r.y, r.width, r.height, SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

static void RelayoutButtons(int clientWidth, int clientHeight)
{
    RelayoutButtonSize(clientWidth, clientHeight, ButtonBox.columns, ButtonBox.rows, &ButtonBox.buttonWidth,
                       &ButtonBox.buttonHeight);
    PlaceButtons();
}

static SIZE WindowSizeForClient(int clientWidth, int clientHeight)
{
    RECT r = {0, 0, clientWidth, clientHeight};
    AdjustWindowRect(&r, BOX_WINDOW_STYLE, FALSE);
    return {r.right - r.left, r.bottom - r.top};
}

// ---- Renaming ----

// Asks for a new label of button k in the current text window.  The wait
// dispatches messages, so the box may be gone or different afterwards.
static void RenameButton(int k)
{
    // Up to 511 characters, more than GetWindowTextAnsi reads: a label of
    // double-byte characters may take up to 510 bytes.
    char label[512] = "";
    if (IsButtonBoxButton(k)) {
        wchar_t wide[512] = L"";
        GetWindowTextW(ButtonBox.buttons[k], wide, 512);
        WideToAnsi(wide, label, sizeof label);
    }
    ZUL_ShowTextWindow();
    ZUL_Printf("%d '%s' ->", k, label);
    char line[256] = "";
    ZUL_Input(line);
    if (line[0] != 0 && IsButtonBoxButton(k))
        SetWindowTextAnsi(ButtonBox.buttons[k], line);
}

// ---- Window procedure ----

static LRESULT OnButtonBoxCreate(HWND hwnd)
{
    // Only the window ZUL_OpenButtonBox is making becomes the box; its
    // buttons exist before the first WM_SIZE arrives.
    if (!ButtonBox.opening || ButtonBox.window != nullptr)
        return 0;
    ButtonBox.window = hwnd;
    CreateButtons(hwnd);
    return 0;
}

static LRESULT OnButtonBoxSize(WPARAM kind, LPARAM lParam)
{
    // A minimised window reports no size; keep the buttons.
    if (kind == SIZE_MINIMIZED)
        return 0;
    RelayoutButtons(LOWORD(lParam), HIWORD(lParam));
    return 0;
}

static int ClientCellAt(LPARAM lParam)
{
    return ButtonCellAt((short)LOWORD(lParam), (short)HIWORD(lParam), ButtonBox.columns, ButtonBox.rows,
                        ButtonBox.buttonWidth, ButtonBox.buttonHeight);
}

static LRESULT OnButtonBoxFrameRightClick(HWND hwnd, LPARAM lParam)
{
    TrackPopupAndDestroy(hwnd, BuildButtonBoxFrameMenu(), (short)LOWORD(lParam), (short)HIWORD(lParam));
    return 0;
}

static LRESULT OnButtonBoxRightClick(HWND hwnd, LPARAM lParam)
{
    ButtonBox.renameButton = ClientCellAt(lParam);
    POINT p = ClientPointToScreen(hwnd, lParam);
    TrackPopupAndDestroy(hwnd, BuildButtonBoxClientMenu(), p.x, p.y);
    return 0;
}

static LRESULT OnButtonBoxDoubleClick(LPARAM lParam)
{
    RenameButton(ClientCellAt(lParam));
    return 0;
}

static LRESULT OnButtonBoxKeyDown(HWND hwnd, WPARAM key, LPARAM lParam)
{
    if (ControlKeyHeld()) {
        if (key == 'Q')
            PostMessageW(hwnd, WM_CLOSE, 0, 0);
        return 0;
    }
    if (PassRunControlKey(key, lParam))
        return 0;
    CountPress(DigitKeyButton(static_cast<int>(key)));
    return 0;
}

static LRESULT OnButtonBoxCommand(HWND hwnd, WPARAM wParam, LPARAM lParam)
{
    int id = LOWORD(wParam);
    if (HIWORD(wParam) == 0) {
        // Keep the keys working after a click on a button.
        SetFocus(hwnd);
        if (id >= BUTTON_BOX_FIRST_ID && id < BUTTON_BOX_FIRST_ID + ButtonBox.buttonCount)
            CountPress(id - BUTTON_BOX_FIRST_ID);
        // The dialog handling of the message pump turns Esc into IDCANCEL
        // before the box sees the key; pass it on as the Esc key it was.
        if (id == IDCANCEL && lParam == 0)
            PassRunControlKey(VK_ESCAPE, 1 | (static_cast<LPARAM>(MapVirtualKeyW(VK_ESCAPE, MAPVK_VK_TO_VSC)) << 16));
    }
    switch (id) {
    case CMD_BUTTON_BOX_DESTROY:
        DestroyButtonBox();
        break;
    case CMD_BUTTON_BOX_RENAME:
        RenameButton(ButtonBox.renameButton);
        break;
    }
    return 0;
}

LRESULT CALLBACK ButtonBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_CREATE)
        return OnButtonBoxCreate(hwnd);
    // A window that is not (or no longer) the open box is left to the
    // default procedure, so a half-destroyed box touches no state.
    if (hwnd != ButtonBox.window)
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    LRESULT snapped;
    if (HandleSnapMessage(hwnd, msg, lParam, &snapped))
        return snapped;
    switch (msg) {
    case WM_SIZE:
        return OnButtonBoxSize(wParam, lParam);
    case WM_CLOSE:
        DestroyButtonBox();
        return 0;
    case WM_NCRBUTTONDOWN:
        return OnButtonBoxFrameRightClick(hwnd, lParam);
    case WM_RBUTTONDOWN:
        return OnButtonBoxRightClick(hwnd, lParam);
    case WM_LBUTTONDBLCLK:
        return OnButtonBoxDoubleClick(lParam);
    case WM_KEYDOWN:
        return OnButtonBoxKeyDown(hwnd, wParam, lParam);
    case WM_COMMAND:
        return OnButtonBoxCommand(hwnd, wParam, lParam);
    case WM_DESTROY:
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// ---- Lifecycle ----

// Marks the box closed.  The button size stays for the next box.
static void ForgetButtonBox()
{
    ButtonBox.window = nullptr;
    for (int i = 0; i < BUTTON_BOX_MAX_BUTTONS; i++)
        ButtonBox.buttons[i] = nullptr;
    ButtonBox.buttonCount = 0;
}

/* Opens a button box of columns x rows buttons at screen (x, y), every press
 * counter 0.  Does nothing while a box is open, for an empty grid or for more
 * than 256 buttons.  Worker thread. */
void ZUL_OpenButtonBox(int x, int y, int columns, int rows)
{
    if (ButtonBox.window != nullptr || !ButtonGridAccepted(columns, rows))
        return;
    ForgetButtonBox();
    ButtonBox.columns = columns;
    ButtonBox.rows = rows;
    ButtonBox.buttonCount = columns * rows;
    for (int i = 0; i < BUTTON_BOX_MAX_BUTTONS; i++)
        ButtonBox.pressCounters[i] = 0;
    SIZE size = WindowSizeForClient(ButtonBoxClientWidth(columns, ButtonBox.buttonWidth),
                                    ButtonBoxClientHeight(rows, ButtonBox.buttonHeight));
    ButtonBox.opening = 1;
    HWND box = CreateWindowExW(0, ZUL_CLASS_BUTTONBOX, L"ButtonBox", BOX_WINDOW_STYLE, x, y, size.cx, size.cy,
                               App.controlWindow, nullptr, App.instance, nullptr);
    ButtonBox.opening = 0;
    if (box == nullptr) {
        ForgetButtonBox();
        return;
    }
    UpdateWindow(box);
    SetForegroundWindow(box);
}

/* Destroys the open button box, if any.  The box is marked closed first, so
 * nothing dispatched meanwhile sees a half-destroyed box or destroys it
 * twice. */
void DestroyButtonBox()
{
    HWND box = ButtonBox.window;
    if (box == nullptr)
        return;
    ButtonBox.window = nullptr;
    if (!BoxCalls.destroyWindow(box))
        ShowBoxError("DestroyWindow[BB] error", "ZULKAN error!");
    ForgetButtonBox();
}

void ZUL_SetButtonBoxTitle(int button, const char *text)
{
    if (!IsButtonBoxButton(button))
        return;
    SetWindowTextAnsi(ButtonBox.buttons[button], text != nullptr ? text : "");
}

int ZUL_ButtonPressed(int button)
{
    if (!IsButtonBoxButton(button))
        return 0;
    int presses = ButtonBox.pressCounters[button];
    ButtonBox.pressCounters[button] = 0;
    return presses;
}

/* Resizes the open box to a client area of clientWidth x clientHeight (each
 * clamped to 0..16000) and lays the buttons out for it as a drag would;
 * nothing while no box is open.  The platform's minimum and maximum window
 * sizes still apply. */
void ZUL_ResizeButtonBox(int clientWidth, int clientHeight)
{
    if (ButtonBox.window == nullptr)
        return;
    SIZE size = WindowSizeForClient(ClampButtonBoxExtent(clientWidth), ClampButtonBoxExtent(clientHeight));
    SetWindowPos(ButtonBox.window, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // An unchanged size sends no WM_SIZE: lay out from the client area here.
    RECT client;
    GetClientRect(ButtonBox.window, &client);
    RelayoutButtons(client.right, client.bottom);
}
