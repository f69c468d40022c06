// Window creation at a corner with default axes (see windowpos.h).
#include "base/windowpos.h"

HWND CreateWindowAtCorner(const wchar_t *className, const wchar_t *title, DWORD style, int x, bool xDefault,
                          int y, bool yDefault, int width, int height, HWND owner, HINSTANCE instance)
{
    bool anyDefault = xDefault || yDefault;
    HWND hwnd = CreateWindowExW(0, className, title, style, anyDefault ? CW_USEDEFAULT : x,
                                anyDefault ? CW_USEDEFAULT : y, width, height, owner, nullptr, instance, nullptr);
    // With both axes on default the system's corner stands, so no move follows.
    if (hwnd == nullptr || !anyDefault || (xDefault && yDefault))
        return hwnd;
    RECT r;
    GetWindowRect(hwnd, &r);
    // With x on default and y 50, a window the system put at (26, 26) goes to (26, 50). The zero
    // width and height are ignored because of SWP_NOSIZE.
    SetWindowPos(hwnd, nullptr, xDefault ? r.left : x, yDefault ? r.top : y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return hwnd;
}
