// The SnapRectList of the framework's windows and snapping on WM_MOVING.
#include "base/base.h"
#include "base/snap.h"

static SnapRect snapList[SNAP_LIST_CAPACITY];
static int snapCount;
static ZulLock snapLock;

void InitSnapRectList()
{
    snapCount = 0;
}

// Adds a window's rectangle while there is room.  With more than 256
// framework windows open the list fills up and the windows found last (the
// boxes and the control window come after the image and text windows) are
// left out.
static void AddWindowRect(HWND hwnd)
{
    RECT r;
    if (hwnd == nullptr || snapCount >= SNAP_LIST_CAPACITY || !GetWindowRect(hwnd, &r))
        return;
    snapList[snapCount++] = {r.left, r.top, r.right, r.bottom};
}

void RebuildSnapRectList()
{
    EnterZulLock(&snapLock);
    snapCount = 0;
    int w = GetSystemMetrics(SM_CXFULLSCREEN);
    int h = GetSystemMetrics(SM_CYFULLSCREEN) + GetSystemMetrics(SM_CYCAPTION);
    ScreenEdgeRects(w, h, snapList);
    snapCount = 4;
    if (AppCalls.listSnapWindows != nullptr)
        AppCalls.listSnapWindows(AddWindowRect);
    LeaveZulLock(&snapLock);
}

void SnapMovingRect(HWND hwnd, RECT *proposed)
{
    if (!ControlKeyHeld())
        return;
    RECT c;
    GetWindowRect(hwnd, &c);
    SnapRect current = {c.left, c.top, c.right, c.bottom};
    SnapRect p = {proposed->left, proposed->top, proposed->right, proposed->bottom};
    EnterZulLock(&snapLock);
    SnapRectangle(snapList, snapCount, current, &p);
    LeaveZulLock(&snapLock);
    *proposed = {p.left, p.top, p.right, p.bottom};
}

bool HandleSnapMessage(HWND hwnd, UINT msg, LPARAM lParam, LRESULT *result)
{
    if (msg == WM_MOVE) {
        RebuildSnapRectList();
        *result = 0;
        return true;
    }
    if (msg == WM_MOVING) {
        SnapMovingRect(hwnd, reinterpret_cast<RECT *>(lParam));
        *result = 0;
        return true;
    }
    return false;
}
