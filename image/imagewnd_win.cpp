// The image window procedure: painting, closing, the fixed window size,
// snapping, keys, the Ctrl wheel, the mouse and its popup menus, dropped
// files and the command dispatch.
#include "image/imagemenus.h"
#include "image/slots.h"
#include "image/files.h"
#include "base/base.h"
#include "text/text.h"

static void OnImagePaint(HWND hwnd)
{
    PAINTSTRUCT ps;
    BeginPaint(hwnd, &ps);
    int index = ImageSlotOfWindow(hwnd);
    if (index >= 0)
        ZUL_UpdateImage(index);
    EndPaint(hwnd, &ps);
}

static void OnImageClose(HWND hwnd)
{
    int index = ImageSlotOfWindow(hwnd);
    if (index >= 0)
        ZUL_DestroyImage(index);
}

// Dragging the frame never changes the size: the proposed rectangle becomes
// the current one.
static void OnImageSizing(HWND hwnd, RECT *proposed)
{
    GetWindowRect(hwnd, proposed);
}

// The window's size is always set from its zoom; the default tracking limits
// would otherwise clip windows of free-limit images (up to twice the screen,
// down to one pixel of client area).
static void OnImageGetMinMaxInfo(MINMAXINFO *info)
{
    RECT r = {0, 0, 1, 1};
    AdjustWindowRectEx(&r, IMAGE_WINDOW_STYLE, FALSE, 0);
    info->ptMinTrackSize.x = r.right - r.left;
    info->ptMinTrackSize.y = r.bottom - r.top;
    int maxW = 2 * GetSystemMetrics(SM_CXSCREEN) + r.right - r.left;
    int maxH = 2 * GetSystemMetrics(SM_CYSCREEN) + r.bottom - r.top;
    if (info->ptMaxTrackSize.x < maxW)
        info->ptMaxTrackSize.x = maxW;
    if (info->ptMaxTrackSize.y < maxH)
        info->ptMaxTrackSize.y = maxH;
}

static void PostImageCommand(HWND hwnd, int command)
{
    PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(command, 0), 0);
}

// Ctrl + key; false when the key has no Ctrl binding.
static bool OnImageControlKey(HWND hwnd, WPARAM key)
{
    int index = ImageSlotOfWindow(hwnd);
    switch (key) {
    case 'X': PostImageCommand(hwnd, CMD_IMAGE_CUT); return true;
    case 'C': PostImageCommand(hwnd, CMD_IMAGE_COPY); return true;
    case 'V': PostImageCommand(hwnd, CMD_IMAGE_PASTE_ORIGIN); return true;
    case 'Q': PostImageCommand(hwnd, CMD_IMAGE_DESTROY); return true;
    case 'R': PostImageCommand(hwnd, CMD_IMAGE_CLIPPING); return true;
    case VK_ADD: StepImageZoom(index, +1); return true;
    case VK_SUBTRACT: StepImageZoom(index, -1); return true;
    case VK_NUMPAD0: ZUL_ZoomImage(index, 100); return true;
    }
    return false;
}

static void OnImageKeyDown(HWND hwnd, WPARAM key)
{
    if (ZUL_PointInput.active)
        return;
    if (ControlKeyHeld() && OnImageControlKey(hwnd, key))
        return;
    if (PassRunControlKey(key, 0))
        return;
    if (key == VK_TAB)
        ToggleImageStretchMode(ImageSlotOfWindow(hwnd));
}

// One step per message: toward the user zooms in, away zooms out.
static void OnImageMouseWheel(HWND hwnd, WPARAM wParam)
{
    if (!(GET_KEYSTATE_WPARAM(wParam) & MK_CONTROL))
        return;
    int delta = GET_WHEEL_DELTA_WPARAM(wParam);
    if (delta == 0)
        return;
    StepImageZoom(ImageSlotOfWindow(hwnd), delta < 0 ? +1 : -1);
}

// ---- mouse ------------------------------------------------------------------

// A client position (16-bit, unsigned) in image pixels at the given zoom.
static int ClientToImage(unsigned client, int zoom)
{
    return zoom > 0 ? static_cast<int>(client * 100 / static_cast<unsigned>(zoom)) : 0;
}

static int EventImageX(LPARAM lParam, int index)
{
    return ClientToImage(LOWORD(lParam), ZUL_ImageSlots[index].zoom);
}

static int EventImageY(LPARAM lParam, int index)
{
    return ClientToImage(HIWORD(lParam), ZUL_ImageSlots[index].zoom);
}

// Records the event in ZUL_Mouse when the user program asked for it.
static void RecordMouse(int index, WPARAM keys, LPARAM lParam)
{
    if (!ZUL_MouseTracking)
        return;
    ZUL_Mouse.image = index;
    ZUL_Mouse.x = EventImageX(lParam, index);
    ZUL_Mouse.y = EventImageY(lParam, index);
    ZUL_Mouse.left = (keys & MK_LBUTTON) != 0;
    ZUL_Mouse.middle = (keys & MK_MBUTTON) != 0;
    ZUL_Mouse.shift = (keys & MK_SHIFT) != 0;
    ZUL_Mouse.control = (keys & MK_CONTROL) != 0;
}

// The slot of the image window a mouse message came to, its event recorded
// in ZUL_Mouse; -1 for a window that is no longer an image's.
static int RecordImageMouse(HWND hwnd, WPARAM keys, LPARAM lParam)
{
    int index = ImageSlotOfWindow(hwnd);
    if (index >= 0)
        RecordMouse(index, keys, lParam);
    return index;
}

// True when a point input waits for this image's window.
static bool AwaitedByPointInput(int index)
{
    return ZUL_PointInput.active && ZUL_PointInput.image == index;
}

static void OnImageMouseMove(HWND hwnd, WPARAM keys, LPARAM lParam)
{
    int index = RecordImageMouse(hwnd, keys, lParam);
    if (index < 0 || !AwaitedByPointInput(index))
        return;
    ZUL_PointInput.moveX = EventImageX(lParam, index);
    ZUL_PointInput.moveY = EventImageY(lParam, index);
    ZUL_PointInput.moved = 1;
}

static void OnImageLeftButtonDown(HWND hwnd, WPARAM keys, LPARAM lParam)
{
    int index = RecordImageMouse(hwnd, keys, lParam);
    if (index < 0 || !AwaitedByPointInput(index))
        return;
    ZUL_PointInput.clickX = EventImageX(lParam, index);
    ZUL_PointInput.clickY = EventImageY(lParam, index);
    ZUL_PointInput.clicked = 1;
    ZUL_Mouse.shift = (keys & MK_SHIFT) != 0;
}

// Right or middle button: the cancel of a waiting point input, else a popup
// menu unless a line input waits.
static void OnImageMenuButton(HWND hwnd, int index, bool tools, LPARAM lParam)
{
    if (ZUL_PointInput.active) {
        if (ZUL_PointInput.image == index)
            ZUL_PointInput.cancelled = 1;
        return;
    }
    if (LineInputMark.load() != 0)
        return;
    POINT at = ClientPointToScreen(hwnd, lParam);
    TrackImageMenu(hwnd, tools ? BuildImageToolsMenu(index) : BuildImageMainMenu(index), at.x, at.y);
}

static void OnImageRightButtonDown(HWND hwnd, WPARAM keys, LPARAM lParam)
{
    int index = ImageSlotOfWindow(hwnd);
    if (index >= 0)
        OnImageMenuButton(hwnd, index, (keys & MK_CONTROL) != 0, lParam);
}

static void OnImageMiddleButtonDown(HWND hwnd, WPARAM keys, LPARAM lParam)
{
    int index = RecordImageMouse(hwnd, keys, lParam);
    if (index >= 0)
        OnImageMenuButton(hwnd, index, true, lParam);
}

static void OnImageCommand(HWND hwnd, int command)
{
    RunImageCommand(hwnd, command);
}

LRESULT CALLBACK ImageWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    LRESULT snapped;
    if (HandleSnapMessage(hwnd, msg, lParam, &snapped))
        return snapped;
    switch (msg) {
    case WM_CREATE:
    case WM_DESTROY:
        return 0;
    case WM_PAINT:
        OnImagePaint(hwnd);
        return 0;
    case WM_CLOSE:
        OnImageClose(hwnd);
        return 0;
    case WM_SIZING:
        OnImageSizing(hwnd, reinterpret_cast<RECT *>(lParam));
        return 0;
    case WM_GETMINMAXINFO:
        OnImageGetMinMaxInfo(reinterpret_cast<MINMAXINFO *>(lParam));
        return 0;
    case WM_KEYDOWN:
        OnImageKeyDown(hwnd, wParam);
        return 0;
    case WM_MOUSEWHEEL:
        OnImageMouseWheel(hwnd, wParam);
        return 0;
    case WM_MOUSEMOVE:
        OnImageMouseMove(hwnd, wParam, lParam);
        return 0;
    case WM_LBUTTONDOWN:
        OnImageLeftButtonDown(hwnd, wParam, lParam);
        return 0;
    case WM_MBUTTONDOWN:
        OnImageMiddleButtonDown(hwnd, wParam, lParam);
        return 0;
    case WM_RBUTTONDOWN:
        OnImageRightButtonDown(hwnd, wParam, lParam);
        return 0;
    case WM_DROPFILES:
        DropFilesOnImageWindow(hwnd, reinterpret_cast<HDROP>(wParam));
        return 0;
    case WM_COMMAND:
        OnImageCommand(hwnd, LOWORD(wParam));
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}
