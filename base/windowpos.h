// Creating a top-level window at a requested corner where either axis may
// ask for the system's default position.
#ifndef ZUL_WINDOWPOS_H
#define ZUL_WINDOWPOS_H

#include <windows.h>

// CreateWindowExW with the corner (x, y); xDefault / yDefault say that the
// axis takes the system's default instead.  The system places windows by
// default only on both axes at once (a lone CW_USEDEFAULT y would be taken
// as the coordinate -2147483648, a given y beside a default x as a show
// command), so such a window is created at the default corner and then
// moved to the given axis, keeping the default (0 where the system has
// none) on the other.  nullptr when the system refuses the window.
HWND CreateWindowAtCorner(const wchar_t *className, const wchar_t *title, DWORD style, int x, bool xDefault,
                          int y, bool yDefault, int width, int height, HWND owner, HINSTANCE instance);

#endif
