// Text windows: the slot table operations, opening, selecting and destroying,
// the back buffers and the window procedure of class zul_twi.
#include "text/text.h"
#include "text/textgrid.h"
#include "base/base.h"
#include "base/windowpos.h"
#include <cstring>

static const DWORD kTextWindowStyle = WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;

static ZulLock bufferLock;

void LockTextBuffers()
{
    EnterZulLock(&bufferLock);
}

void UnlockTextBuffers()
{
    LeaveZulLock(&bufferLock);
}

void InitTextSlots()
{
    for (int i = 0; i < ZUL_MAX_TEXT_WINDOWS; i++) {
        memset(&ZUL_TextSlots[i], 0, sizeof(TextSlot));
    }
    ZUL_CurrentTextWindow = 0;
}

int TextSlotOfWindow(HWND hwnd)
{
    for (int i = 0; i < ZUL_MAX_TEXT_WINDOWS; i++) {
        if (ZUL_TextSlots[i].used && ZUL_TextSlots[i].hwnd == hwnd)
            return i;
    }
    return -1;
}

int CurrentOpenTextSlot()
{
    const int index = ZUL_CurrentTextWindow;
    if (index < 0 || index >= ZUL_MAX_TEXT_WINDOWS || !ZUL_TextSlots[index].used)
        return -1;
    return index;
}

int FirstFreeTextSlot()
{
    for (int i = 0; i < ZUL_MAX_TEXT_WINDOWS; i++) {
        if (!ZUL_TextSlots[i].used)
            return i;
    }
    return -1;
}

static int FirstOpenTextSlot()
{
    for (int i = 0; i < ZUL_MAX_TEXT_WINDOWS; i++) {
        if (ZUL_TextSlots[i].used)
            return i;
    }
    return -1;
}

// ---- Back buffers --------------------------------------------------------

static void ApplySlotColors(const TextSlot &s)
{
    SetTextColor(s.hdcMem, SwapRedBlue(static_cast<unsigned>(s.textColor)));
    SetBkColor(s.hdcMem, SwapRedBlue(static_cast<unsigned>(s.backColor)));
}

// Window DC, memory DC with the black brush, the OEM font and a black
// buffer of the slot's size; the cursor goes to the top left.
static void CreateBackBuffer(TextSlot &s)
{
    s.hdcWindow = GetDC(s.hwnd);
    s.hdcMem = CreateCompatibleDC(s.hdcWindow);
    s.hbmBuffer = CreateCompatibleBitmap(s.hdcWindow, s.width, s.height);
    SelectObject(s.hdcMem, GetStockObject(BLACK_BRUSH));
    SelectObject(s.hdcMem, GetStockObject(OEM_FIXED_FONT));
    s.hbmOld = static_cast<HBITMAP>(SelectObject(s.hdcMem, s.hbmBuffer));
    PatBlt(s.hdcMem, 0, 0, s.width, s.height, PATCOPY);
    s.cursorX = 0;
    s.cursorY = 0;
}

static void DeleteBackBuffer(TextSlot &s)
{
    SelectObject(s.hdcMem, s.hbmOld);
    DeleteObject(s.hbmBuffer);
    DeleteDC(s.hdcMem);
    ReleaseDC(s.hwnd, s.hdcWindow);
    s.hbmBuffer = nullptr;
    s.hdcMem = nullptr;
    s.hdcWindow = nullptr;
    s.hbmOld = nullptr;
}

static void ReadCellSize(TextSlot &s)
{
    TEXTMETRICW tm;
    GetTextMetricsW(s.hdcMem, &tm);
    s.cellWidth = tm.tmAveCharWidth;
    s.cellHeight = tm.tmHeight;
}

void DrawTextCells(int index, int x, int y, const wchar_t *text, int count, int cells)
{
    TextSlot &s = ZUL_TextSlots[index];
    if (!s.used)
        return;
    TextOutW(s.hdcMem, x, y, text, count);
    RECT cellsRect = {x, y, x + cells * s.cellWidth, y + s.cellHeight};
    InvalidateRect(s.hwnd, &cellsRect, FALSE);
}

int NewLineOfSlot(int index)
{
    LockTextBuffers();
    TextSlot &s = ZUL_TextSlots[index];
    int copyHeight = 0;
    int scrolled = 0;
    if (s.used && NewLineCursor(&s, &copyHeight)) {
        BitBlt(s.hdcMem, 0, 0, s.width, copyHeight, s.hdcMem, 0, s.cellHeight, SRCCOPY);
        // The clear is always black: the memory DC's brush, not backColor.
        PatBlt(s.hdcMem, 0, s.cursorY, s.width, s.height - s.cursorY, PATCOPY);
        scrolled = 1;
    }
    UnlockTextBuffers();
    return scrolled;
}

int NewLine()
{
    const int index = CurrentOpenTextSlot();
    return index < 0 ? 0 : NewLineOfSlot(index);
}

// ---- Opening, selecting, destroying --------------------------------------

static void BringToFront(HWND hwnd)
{
    SetForegroundWindow(hwnd);
}

/* Opens text window index (worker thread).  0 created, 1 already open (it is
 * brought forward); either way index becomes current.  index is not checked.
 * 2 when the system refuses the window: the slot stays free. */
int ZUL_OpenTextWindow(int index, int x, int y, int width, int height)
{
    TextSlot &s = ZUL_TextSlots[index];
    if (s.used) {
        BringToFront(s.hwnd);
        ZUL_CurrentTextWindow = index;
        return 1;
    }
    // A log left open by an earlier window of this number would otherwise be
    // lost and later clobber a new log of the same name.
    DropTextLog(index);
    LockTextBuffers();
    s.width = width < 0 ? 400 : width;
    s.height = height < 0 ? 300 : height;
    ZUL_CurrentTextWindow = index;
    ResetSlotColors(&s);
    UnlockTextBuffers();

    wchar_t title[256];
    _snwprintf(title, 255, L"TextWindow %d", index);
    title[255] = 0;
    RECT frame = {0, 0, s.width, s.height};
    AdjustWindowRect(&frame, kTextWindowStyle, FALSE);
    HWND hwnd = CreateWindowAtCorner(ZUL_CLASS_TEXT, title, kTextWindowStyle, x, x < 0, y, y < 0,
                                     frame.right - frame.left, frame.bottom - frame.top, App.controlWindow,
                                     App.instance);
    if (hwnd == nullptr)
        return 2;

    LockTextBuffers();
    s.hwnd = hwnd;
    CreateBackBuffer(s);
    ApplySlotColors(s);     // white on black, opaque background
    ReadCellSize(s);
    s.logState = 0;
    s.logFile = nullptr;
    s.used = 1;
    UnlockTextBuffers();
    RebuildSnapRectList();
    UpdateWindow(hwnd);
    BringToFront(hwnd);
    return 0;
}

/* Brings the current text window forward, or opens text window 0 (400 x 300,
 * roughly centred) when it is not open.  Worker thread. */
void ZUL_ShowTextWindow(void)
{
    const int index = CurrentOpenTextSlot();
    if (index >= 0) {
        BringToFront(ZUL_TextSlots[index].hwnd);
        return;
    }
    ZUL_OpenTextWindow(0, GetSystemMetrics(SM_CXFULLSCREEN) / 2 - 200,
                       GetSystemMetrics(SM_CYFULLSCREEN) / 2 - 150, 400, 300);
}

/* Makes index the current text window; 1 and no change when index is
 * outside 0..255 or the slot is free. */
int ZUL_SelectTextWindow(int index)
{
    if (index < 0 || index >= ZUL_MAX_TEXT_WINDOWS || !ZUL_TextSlots[index].used)
        return 1;
    ZUL_CurrentTextWindow = index;
    return 0;
}

/* Closes text window index (worker thread).  1 when index is outside 0..255
 * or the slot is free.  A line input waiting in it returns an empty line;
 * its log is closed. */
int ZUL_DestroyTextWindow(int index)
{
    if (index < 0 || index >= ZUL_MAX_TEXT_WINDOWS || !ZUL_TextSlots[index].used)
        return 1;
    TextSlot &s = ZUL_TextSlots[index];
    LockTextBuffers();
    s.used = 0;
    if (ZUL_CurrentTextWindow == index) {
        int next = FirstOpenTextSlot();
        if (next >= 0)
            ZUL_CurrentTextWindow = next;
    }
    int32_t waiting = index + 1;
    LineInputMark.compare_exchange_strong(waiting, 0);
    HWND hwnd = s.hwnd;
    DeleteBackBuffer(s);
    UnlockTextBuffers();
    // Its log is closed too, so that nothing written is left unflushed and
    // a later window of the same number starts a fresh file.
    DropTextLog(index);
    DestroyWindow(hwnd);
    return 0;
}

// ---- Window procedure ----------------------------------------------------

static void OnTextWindowPaint(HWND hwnd)
{
    PAINTSTRUCT ps;
    BeginPaint(hwnd, &ps);
    LockTextBuffers();
    int index = TextSlotOfWindow(hwnd);
    if (index >= 0) {
        const TextSlot &s = ZUL_TextSlots[index];
        const RECT &r = ps.rcPaint;
        BitBlt(s.hdcWindow, r.left, r.top, r.right - r.left, r.bottom - r.top, s.hdcMem, r.left, r.top, SRCCOPY);
    }
    UnlockTextBuffers();
    EndPaint(hwnd, &ps);
}

// A new, empty back buffer of the new client size; printing starts again at
// the top left.
static void OnTextWindowSize(HWND hwnd, LPARAM lParam)
{
    LockTextBuffers();
    int index = TextSlotOfWindow(hwnd);
    if (index < 0) {
        UnlockTextBuffers();
        return;
    }
    TextSlot &s = ZUL_TextSlots[index];
    s.width = LOWORD(lParam);
    s.height = HIWORD(lParam);
    DeleteBackBuffer(s);
    CreateBackBuffer(s);
    ApplySlotColors(s);
    UnlockTextBuffers();
    RebuildSnapRectList();
    InvalidateRect(hwnd, nullptr, FALSE);
}

static void OnTextWindowClose(HWND hwnd)
{
    int index = TextSlotOfWindow(hwnd);
    if (index >= 0)
        ZUL_DestroyTextWindow(index);
}

static void OnTextWindowKeyDown(HWND hwnd, WPARAM key, LPARAM lParam)
{
    int index = TextSlotOfWindow(hwnd);
    if (index < 0)
        return;
    if (LineInputMark.load() != 0)
        OnLineInputKey(key);
    else
        OnTextWindowKey(hwnd, index, key, lParam);
}

static void OnTextWindowRButtonDown(HWND hwnd, LPARAM lParam)
{
    int index = TextSlotOfWindow(hwnd);
    if (index >= 0)
        OnTextWindowRightClick(hwnd, index, lParam);
}

static void OnTextWindowCommandMessage(HWND hwnd, WPARAM wParam)
{
    int index = TextSlotOfWindow(hwnd);
    if (index >= 0)
        OnTextWindowCommand(hwnd, index, LOWORD(wParam));
}

LRESULT CALLBACK TextWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    LRESULT snapped;
    if (HandleSnapMessage(hwnd, msg, lParam, &snapped))
        return snapped;
    switch (msg) {
    case WM_CREATE:
    case WM_DESTROY:
        return 0;
    case WM_SIZE:
        OnTextWindowSize(hwnd, lParam);
        return 0;
    case WM_PAINT:
        OnTextWindowPaint(hwnd);
        return 0;
    case WM_CLOSE:
        OnTextWindowClose(hwnd);
        return 0;
    case WM_KEYDOWN:
        OnTextWindowKeyDown(hwnd, wParam, lParam);
        return 0;
    case WM_CHAR:
        QueueTypedChar(wParam);
        return 0;
    case WM_RBUTTONDOWN:
        OnTextWindowRButtonDown(hwnd, lParam);
        return 0;
    case WM_COMMAND:
        OnTextWindowCommandMessage(hwnd, wParam);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}
