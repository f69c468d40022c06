// Helpers of the input box and button box tests.
#ifndef ZUL_BOXES_SUPPORT_H
#define ZUL_BOXES_SUPPORT_H

#include <windows.h>
#include <string>
#include <vector>
#include "boxes/boxes.h"
#include "harness.h"
#include "text/text.h"

namespace boxtest {

// A child's rectangle in its parent's client coordinates.
inline RECT ChildRect(HWND child)
{
    RECT r = gui::WindowRect(child);
    MapWindowPoints(HWND_DESKTOP, GetParent(child), reinterpret_cast<POINT *>(&r), 2);
    return r;
}

inline std::vector<HWND> ChildrenOfClass(HWND parent, const wchar_t *className)
{
    std::vector<HWND> found;
    for (HWND c = GetWindow(parent, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
        wchar_t name[32];
        GetClassNameW(c, name, 32);
        if (lstrcmpiW(name, className) == 0)
            found.push_back(c);
    }
    return found;
}

// The worker thread's focus window.
inline HWND WorkerFocus()
{
    HWND focus = nullptr;
    gui::OnWorker([&] { focus = GetFocus(); });
    return focus;
}

// Real left clicks (1 or 2) at client coordinates of hwnd, in one input
// sequence that carries the position itself, so neither a pointer motion
// still on its way from an earlier warp nor anything else comes between them.
inline void RealClicks(HWND hwnd, int x, int y, int clicks)
{
    HWND top = GetAncestor(hwnd, GA_ROOT);
    gui::Activate(top);
    POINT p = {x, y};
    ClientToScreen(hwnd, &p);
    SetCursorPos(p.x, p.y);
    LONG dx = static_cast<LONG>((p.x * 65536LL + 32768) / GetSystemMetrics(SM_CXSCREEN));
    LONG dy = static_cast<LONG>((p.y * 65536LL + 32768) / GetSystemMetrics(SM_CYSCREEN));
    INPUT seq[4] = {};
    int n = clicks == 2 ? 4 : 2;
    for (int i = 0; i < n; i++) {
        seq[i].type = INPUT_MOUSE;
        seq[i].mi.dx = dx;
        seq[i].mi.dy = dy;
        seq[i].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | (i % 2 ? MOUSEEVENTF_LEFTUP : MOUSEEVENTF_LEFTDOWN);
    }
    SendInput(n, seq, sizeof(INPUT));
}

inline BOOL WINAPI FailingDestroyWindow(HWND)
{
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
}

// The static control of a message box that shows its icon, if any.
inline bool DialogHasIcon(HWND dialog)
{
    for (HWND c = GetWindow(dialog, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
        wchar_t name[32];
        GetClassNameW(c, name, 32);
        if (lstrcmpiW(name, L"Static") == 0 && (GetWindowLongW(c, GWL_STYLE) & SS_TYPEMASK) == SS_ICON &&
            SendMessageW(c, STM_GETICON, 0, 0) != 0)
            return true;
    }
    return false;
}

}  // namespace boxtest

#endif
