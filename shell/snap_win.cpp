// The SnapRectList of the framework's windows and snapping on WM_MOVING.
#include "shell/shell.h"
#include "shell/snap.h"
#include "boxes/boxes.h"
#include "image/image.h"

static SnapRect snapList[SNAP_LIST_CAPACITY];
static int snapCount;
static ZulLock snapLock;

void InitSnapRectList()
{
    InitZulLock(&snapLock);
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
    for (int i = 0; i < ZUL_MAX_IMAGES; i++)
        if (ImageSlotUsed(i))
            AddWindowRect(ZUL_ImageSlots[i].hwnd);
    for (int i = 0; i < ZUL_MAX_TEXT_WINDOWS; i++)
        if (ZUL_TextSlots[i].used)
            AddWindowRect(ZUL_TextSlots[i].hwnd);
    AddWindowRect(InputBoxWindow());
    AddWindowRect(ButtonBoxWindow());
    AddWindowRect(App.controlWindow);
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
