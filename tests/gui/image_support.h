// Helpers shared by the image window GUI tests.
#ifndef ZUL_IMAGE_SUPPORT_H
#define ZUL_IMAGE_SUPPORT_H

#include <windows.h>
#include <functional>
#include <string>
#include "harness.h"
#include "image/slots.h"

namespace imagetest {

inline int Create32(int index, const char *name, int width, int height, int zoom, int x = -1, int y = -1)
{
    return gui::OnWorkerResult([=] { return ZUL_CreateImage(index, name, x, y, width, height, zoom); });
}

inline int Create8(int index, const char *name, int width, int height, int zoom, int x = -1, int y = -1)
{
    return gui::OnWorkerResult([=] { return ZUL_CreateImage8(index, name, x, y, width, height, zoom); });
}

// Client-area limits of a fitted window, from this machine's metrics.
struct FittedLimits {
    int minW, minH, maxW, maxH;
};

inline FittedLimits MachineLimits()
{
    FittedLimits l;
    l.minW = GetSystemMetrics(SM_CXMIN) - 2 * GetSystemMetrics(SM_CXFRAME);
    l.minH = GetSystemMetrics(SM_CYMIN) - 2 * GetSystemMetrics(SM_CXFRAME) - GetSystemMetrics(SM_CYCAPTION);
    if (l.minH < 1)
        l.minH = 1;  // the view is at least one pixel high
    l.maxW = GetSystemMetrics(SM_CXSCREEN);
    l.maxH = GetSystemMetrics(SM_CYSCREEN) - GetSystemMetrics(SM_CYCAPTION);
    return l;
}

// The colour the screen shows at a client point of a window, as 0x00RRGGBB.
inline int ScreenColor(HWND hwnd, int x, int y)
{
    POINT p = {x, y};
    ClientToScreen(hwnd, &p);
    HDC screen = GetDC(nullptr);
    COLORREF c = GetPixel(screen, p.x, p.y);
    ReleaseDC(nullptr, screen);
    return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

inline bool WaitScreenColor(HWND hwnd, int x, int y, int color, int timeoutMs = 3000)
{
    return gui::WaitFor([&] { return ScreenColor(hwnd, x, y) == color; }, timeoutMs);
}

inline std::wstring Title(int index)
{
    return gui::WindowText(ZUL_ImageSlots[index].hwnd);
}

inline const ImageSlot &Slot(int index) { return ZUL_ImageSlots[index]; }

inline bool WaitZoom(int index, int zoom)
{
    return gui::WaitFor([&] { return ImageSlotUsed(index) && Slot(index).zoom == zoom; });
}

// Posted messages to one window are handled in order: once the marker's
// effect (a stretch-mode toggle by Tab) shows, everything before it was done.
inline void WaitUntilHandled(HWND hwnd, int index)
{
    int before = gui::OnWorkerResult([=] { return ZUL_GetStretchMode(index); });
    gui::PostKey(hwnd, VK_TAB);
    ASSERT_TRUE(gui::WaitFor([&] { return gui::OnWorkerResult([=] { return ZUL_GetStretchMode(index); }) != before; }));
    gui::PostKey(hwnd, VK_TAB);
    ASSERT_TRUE(gui::WaitFor([&] { return gui::OnWorkerResult([=] { return ZUL_GetStretchMode(index); }) == before; }));
}

}  // namespace imagetest

#endif
